// Times and dates as messages and logs show them.
#pragma once

#include <string>

#include "machine/bytes.h"

namespace platform {

struct TimeStamp {
  machine::le16 year = 0;
  u8 month = 0;
  u8 day = 0;
  u8 hours = 0;
  u8 minutes = 0;
  u8 seconds = 0;
  machine::Unused<2> unused{};
  char sign = '\0';  // of the offset, '+' or '-'; with any other there is none
  u8 offset_hours = 0;
  u8 offset_minutes = 0;
};
static_assert(sizeof(TimeStamp) == 12);

// The date and time of `stamp`, moved by its offset of less than a day.
TimeStamp AdjustTimeStamp(const TimeStamp& stamp);

// The time, a blank and the date, as the country writes them. The offset is not looked at.
std::string FormatTimeDate(const TimeStamp& stamp);

}  // namespace platform
