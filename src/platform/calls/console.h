// The call layer: the text screen and the keyboard, through the BIOS. Rows and columns count from
// 0. The screen calls cannot fail, and so answer nothing.
#pragma once

#include <string_view>

#include "platform/result.h"

namespace platform {

constexpr u16 kScreenColumns = 80;
constexpr u16 kScreenRows = 25;  // in the standard text mode

struct ScreenPosition {
  u16 row = 0;
  u16 column = 0;
};

// Both corners belong to it.
struct Window {
  u16 top = 0;
  u16 left = 0;
  u16 bottom = 0;
  u16 right = 0;
};

// As a number of lines: blank the whole screen, whatever the window.
constexpr i16 kWholeScreen = -1;
// The window is cut to the screen, and the lines to the window. New lines take `attribute`.
void VioScrollUp(Window window, i16 lines, u8 attribute);

enum class Cursor { hidden, visible };
void VioSetCurType(Cursor cursor);

// A line feed goes on in the next row, at the starting column.
void VioWrtCharStrAtt(std::string_view text, ScreenPosition start, u8 attribute);
// Keeps the characters. Past the screen's edge it goes on in the next row, at the starting column.
void VioWrtNAttr(u8 attribute, u16 count, ScreenPosition start);

// Leaves the screen as the command interpreter expects to find it.
void tidy_screen();

struct Key {
  enum class Status : u8 { read, none, extended };

  u8 character = 0;
  u8 scan_code = 0;
  Status status = Status::none;
  u16 shift_state = 0;
};
enum class KeyWait : u16 { wait, no_wait };
// invalid_wait_flag for any other value of `wait`.
Error KbdCharIn(Key& key, KeyWait wait);

// Defined for this module, though nothing in the system calls them.
void VioScrollDn(Window window, i16 lines, u8 attribute);
ScreenPosition VioGetCurPos();

}  // namespace platform
