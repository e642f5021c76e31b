// How DOS's own tables name drives and files.
#pragma once

#include "machine/bytes.h"

namespace machine {

// Drives count from 0 for A:, and their letters are in upper case.
constexpr u8 kMostDrives = 26;
constexpr char letter_of_drive(u8 drive) { return char('A' + drive); }
// Any other character gives kMostDrives or more.
constexpr u8 drive_of_letter(char letter) { return u8(letter - 'A'); }

// The two parts of a file's name.
constexpr std::size_t kStemSize = 8;
constexpr std::size_t kExtensionSize = 3;

}  // namespace machine
