/*
 * Answers and sets the date and time of day for DOS programs, from the board's clock taken as
 * local time. A setter starts from the present local time and overwrites only its own half, so
 * that setting the date keeps the hour and setting the time keeps the day. Both end in set_clock,
 * and answer 0 or FFh in AL.
 */
#include <ctime>

#include "pc/dos/functions.h"

namespace pc::dos {
namespace {

using machine::Function;
using machine::high;
using machine::low;
using machine::word;
using Hundredths = std::chrono::duration<int, std::centi>;

constexpr int kYearZero = 1900;
constexpr u8 kRefused = 0xFF;

// Whoever reads the clock this often and does nothing else is waiting for it.
constexpr unsigned kReadingsBeforeIdling = 16;

struct LocalTime : std::tm {
  int hundredths;
};

LocalTime local_time(Kernel& kernel) {
  const Clock::TimePoint now = kernel.board.clock().now();
  // Rounding down keeps the rest between 0 and 99 hundredths: 12.347 s splits into 12 and 34.
  const auto second = std::chrono::floor<std::chrono::seconds>(now);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(second);
  LocalTime time{{}, std::chrono::floor<Hundredths>(now - second).count()};
  // Fills the tm part alone, so the hundredths put in above stay.
  localtime_r(&seconds, &time);
  return time;
}

// Only the PC's own clock moves. False for a day that the calendar does not have.
bool set_clock(Kernel& kernel, LocalTime time) {
  const int day = time.tm_mday;
  time.tm_isdst = -1;
  // Carries a day too many into the next month: 30 February comes back as a day in March, which
  // the comparison with the saved day catches.
  const std::time_t seconds = std::mktime(&time);
  if (time.tm_mday != day) return false;
  kernel.board.clock().set(std::chrono::system_clock::from_time_t(seconds) +
                           Hundredths(time.hundredths));
  return true;
}

void date(Kernel& kernel, Registers& r) {
  const LocalTime now = local_time(kernel);
  r.set_al(u8(now.tm_wday));
  r.cx = u16(now.tm_year + kYearZero);
  r.dx = word(u8(now.tm_mon + 1), u8(now.tm_mday));
}

void time(Kernel& kernel, Registers& r) {
  if (++kernel.clock_readings > kReadingsBeforeIdling) kernel.board.idle();
  const LocalTime now = local_time(kernel);
  r.cx = word(u8(now.tm_hour), u8(now.tm_min));
  r.dx = word(u8(now.tm_sec), u8(now.hundredths));
}

void set_date(Kernel& kernel, Registers& r) {
  LocalTime time = local_time(kernel);
  // CX 1995 and DX 0C1Fh become year 95, month 11 and day 31.
  time.tm_year = r.cx - kYearZero;
  time.tm_mon = high(r.dx) - 1;
  time.tm_mday = low(r.dx);
  // The month is checked here because mktime would carry month 13 into the next year and leave the
  // day as it was.
  const bool valid = r.cx >= 1980 && r.cx <= 2099 && time.tm_mon >= 0 && time.tm_mon < 12;
  r.set_al(valid && set_clock(kernel, time) ? 0 : kRefused);
}

void set_time(Kernel& kernel, Registers& r) {
  LocalTime time = local_time(kernel);
  time.tm_hour = high(r.cx);
  time.tm_min = low(r.cx);
  time.tm_sec = high(r.dx);
  time.hundredths = low(r.dx);
  const bool valid =
      time.tm_hour < 24 && time.tm_min < 60 && time.tm_sec < 60 && time.hundredths < 100;
  r.set_al(valid && set_clock(kernel, time) ? 0 : kRefused);
}

constexpr FunctionRow kFunctions[] = {
    {Function::date, date},
    {Function::set_date, set_date},
    {Function::time, time},
    {Function::set_time, set_time},
};

}  // namespace

FunctionTable clock_functions() { return kFunctions; }

}  // namespace pc::dos
