// What a fuzz target defines, and the means by which it takes its input apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/bytes.h"

namespace fuzz {

// Sound inputs to start from. They are made by the system's own writers, so they cannot go stale.
std::vector<std::string> seeds();
// Runs the system on one input. Nothing may last from one call to the next.
void run(std::string_view input);

// Ends the process as a finding.
[[noreturn]] void finding(const std::string& what);
inline void require(bool holds, const char* otherwise) {
  if (!holds) finding(otherwise);
}

// These take from the front of an input. One that has run out goes on with zeros.
u8 take_byte(std::string_view& input);
u16 take_word(std::string_view& input);
std::string_view take(std::string_view& input, std::size_t count);

// An input of several pieces has marks between them, so that one can grow without moving the rest.
constexpr std::string_view kMark = "\n--\n";
std::string_view take_piece(std::string_view& input);
std::string join(const std::vector<std::string>& pieces);

template <machine::Record T>
std::string text_of(const T& record) {
  return std::string(machine::as_text(machine::bytes_of(record)));
}

}  // namespace fuzz
