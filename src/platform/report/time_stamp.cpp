/*
 * Formats times and dates the way the country writes them, and applies a stamp's offset. The two
 * jobs stay apart: AdjustTimeStamp carries the offset from minutes up to the year, while
 * FormatTimeDate prints the stamp as it is, so a caller who wants the moved time adjusts first.
 */
#include "platform/report/time_stamp.h"

#include "platform/calls/process.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

constexpr int kMonths = 12;

int days_in(int month, int year) {
  constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The clamp keeps the index inside the table: month 0 counts as January, 13 as December.
  return month == 2 && leap ? 29 : kDays[std::clamp(month, 1, kMonths) - 1];
}

// Brings a value that has left 0 to `size` - 1 back by one step, and answers the carry.
int wrap(int& value, int size) {
  // 75 minutes become 15 with carry 1, and -10 become 50 with carry -1.
  const int carry = value >= size ? 1 : value < 0 ? -1 : 0;
  value -= carry * size;
  return carry;
}

enum class DateOrder : u16 { month_day_year, day_month_year, year_month_day };

struct Format {
  DateOrder order = DateOrder::day_month_year;
  std::string date_separator = "/";
  std::string time_separator = ":";
  bool clock_of_24_hours = true;
};

Format country_format() {
  machine::CountryInfo country{};
  // When DOS gives no answer, the defaults of Format serve.
  if (failed(DosGetCtryInfo({}, country))) return {};
  return {DateOrder{u16{country.date_format}}, std::string(country.date_separator.view()),
          std::string(country.time_separator.view()), (country.time_format & 1) != 0};
}

std::string format_time(const TimeStamp& stamp, const Format& format) {
  const std::string rest = format.time_separator + decimal(stamp.minutes, 2) +
                           format.time_separator + decimal(stamp.seconds, 2);
  if (format.clock_of_24_hours) return decimal(stamp.hours, 2) + rest;
  const int hours = stamp.hours > 12 ? stamp.hours - 12 : stamp.hours;
  return decimal(hours, 2) + rest + (stamp.hours < 12 ? " (AM)" : " (PM)");
}

}  // namespace

TimeStamp AdjustTimeStamp(const TimeStamp& stamp) {
  const int direction = stamp.sign == '+' ? 1 : stamp.sign == '-' ? -1 : 0;
  int year = stamp.year;
  int month = stamp.month;
  int day = stamp.day;
  int hours = stamp.hours;
  int minutes = stamp.minutes;

  if (direction != 0) {
    minutes += direction * stamp.offset_minutes;
    // The minutes wrap first because their carry belongs to the hours. 31 December 23:50 plus 0:20
    // gives 70 minutes, then 24 hours, then day 32, and ends as 1 January 00:10 of the next year.
    hours += direction * stamp.offset_hours + wrap(minutes, 60);
    day += wrap(hours, 24);
  }
  if (direction > 0 && day > days_in(month, year)) {
    day -= days_in(month, year);
    if (++month > kMonths) month -= kMonths, ++year;
  } else if (direction < 0 && day < 1) {
    if (--month < 1) month = kMonths, --year;
    // The month has already stepped back, so its own length is added: day 0 of March 2024 becomes
    // 29 February.
    day += days_in(month, year);
  }
  // Sign and offset are left at their defaults, so adjusting the answer again changes nothing.
  return {u16(year), u8(month), u8(day), u8(hours), u8(minutes), stamp.seconds};
}

std::string FormatTimeDate(const TimeStamp& stamp) {
  const Format format = country_format();
  const auto with_date = [&](const std::string& a, const std::string& b, const std::string& c) {
    const std::string& separator = format.date_separator;
    return format_time(stamp, format) + ' ' + a + separator + b + separator + c;
  };
  const std::string year = decimal(stamp.year, 4);
  const std::string month = decimal(stamp.month, 2);
  const std::string day = decimal(stamp.day, 2);
  switch (format.order) {
    case DateOrder::month_day_year: return with_date(month, day, year);
    case DateOrder::day_month_year: return with_date(day, month, year);
    case DateOrder::year_month_day: return with_date(year, month, day);
  }
  // Reached when the country's date order is none of the three; the date is then left out.
  return format_time(stamp, format);
}

}  // namespace platform
