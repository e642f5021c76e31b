// What the BIOS keeps at 0040:0000, as far as ours fills it in.
#pragma once

#include "machine/bios.h"

namespace pc {

// The fields lie end to end over the segment, with the Unused arrays filling the gaps, so changing
// the size of one moves all that follow it.
struct BiosData {
  machine::Unused<0x10> unused1;
  machine::le16 equipment;
  u8 unused2;
  machine::le16 memory_kilobytes;
  machine::Unused<2> unused3;
  u8 shift_state;
  machine::Unused<0x31> unused4;
  u8 video_mode;
  machine::le16 columns;
  machine::le16 page_size;
  machine::le16 page_start;
  u8 cursor_column;
  u8 cursor_row;
  machine::Unused<14> other_cursors;
  machine::le16 cursor_shape;
  machine::Unused<10> unused5;
  machine::le32 ticks;  // since midnight
  machine::Unused<0x14> unused6;
  u8 last_row;
};
// Counted from the top, shift_state ends at 0x18, and another 0x31 unused bytes put video_mode at
// 0x49.
static_assert(offsetof(BiosData, video_mode) == 0x49 && offsetof(BiosData, ticks) == 0x6C);
static_assert(offsetof(BiosData, last_row) == machine::bios::kLastScreenRow.offset);

constexpr machine::FarPtr kBiosData = machine::far_ptr(0x40);

inline BiosData& bios_data() { return machine::at<BiosData>(kBiosData); }

}  // namespace pc
