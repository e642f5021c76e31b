#include "redirector/names.h"

#include "dbcs/text.h"
#include "platform/calls/process.h"
#include "redirector/wire.h"

namespace redirector {
namespace {

u32 seconds_since_1970(const platform::DateTime& now) {
  // Years are counted from March, so that a leap day is the last of its year.
  constexpr u32 kDaysTo1970 = 719468;
  const u32 year = now.year - (now.month < 3);
  const u32 month = (now.month + 9) % 12;
  const u32 leap_days = year / 4 - year / 100 + year / 400;
  const u32 days = year * 365 + leap_days + (153 * month + 2) / 5 + now.day - 1 - kDaysTo1970;
  return ((days * 24 + now.hours) * 60 + now.minutes) * 60 + now.seconds;
}

}  // namespace

Result check_name(std::string_view name) {
  if (name.empty() || name.size() > wire::kNameLength) return Result::bad_parameter;
  return wire::is_name(name) ? Result::ok : Result::bad_character;
}

std::string generate_name(u32& seed) {
  platform::DateTime now;
  platform::DosGetDateTime(now);
  const u32 milliseconds = now.hundredths * 10U;
  seed = ((milliseconds + 5) * (seed + 31) + 11) * (seconds_since_1970(now) + 7) + 9999999;
  std::string name = 'I' + std::to_string(seed);
  name.resize(wire::kNameLength, '0');
  return name;
}

std::string_view last_part(std::string_view path) {
  const std::size_t backslash = dbcs::find_last(path, '\\');
  return backslash == dbcs::npos ? path : path.substr(backslash + 1);
}

machine::DirectoryName directory_form(std::string_view name) {
  constexpr std::size_t kStem = 8;
  constexpr std::size_t kExtension = 3;
  const std::size_t dot = name == "." || name == ".." ? dbcs::npos : dbcs::find(name, '.');
  machine::DirectoryName form;
  form.fill(dbcs::cut(name.substr(0, dot), kStem), ' ');
  if (dot != dbcs::npos) {
    std::ranges::copy(dbcs::cut(name.substr(dot + 1), kExtension), form.chars + kStem);
  }
  dbcs::make_upper(form.chars);
  return form;
}

}  // namespace redirector
