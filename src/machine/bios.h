// The BIOS: its functions for the screen and the keyboard, and its data area.
#pragma once

#include "machine/machine.h"

namespace machine::bios {

// AH of interrupt 10h.
enum class Video : u8 {
  set_mode = 0x00,
  set_cursor_shape = 0x01,
  set_cursor = 0x02,
  cursor = 0x03,
  scroll_up = 0x06,
  scroll_down = 0x07,
  read_cell = 0x08,
  write_cells = 0x09,
  write_characters = 0x0A,
  teletype = 0x0E,
  mode = 0x0F,
};

// AH of interrupt 16h.
enum class Keyboard : u8 { read = 0x00, peek = 0x01, shift_state = 0x02 };

// In the equipment word of interrupt 11h: the number of diskette drives, less one.
constexpr u16 kMoreDiskettesMask = 0x00C0;

constexpr FarPtr kResetFlag = far_ptr(0x40, 0x72);      // le16
constexpr FarPtr kLastScreenRow = far_ptr(0x40, 0x84);  // u8
constexpr FarPtr kRestartEntry = far_ptr(0xF000, 0xFFF0);
constexpr u16 kWarmStart = 0x1234;  // in the reset flag: skip the memory test

}  // namespace machine::bios
