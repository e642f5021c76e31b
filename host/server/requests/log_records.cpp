#include "server/requests/log_records.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace server {
namespace {

// A record's first line, such as "** Skelvorantis logged at 08:41:29 (AM) 01-04-2027 **": its
// six numbers are the time and the date, whose year has four digits and stands first or last.
constexpr std::string_view kMark = "**";
constexpr std::string_view kDigits = "0123456789";

struct Number {
  int value;
  std::size_t digits;
};

std::vector<Number> numbers_in(std::string_view line) {
  std::vector<Number> numbers;
  for (std::size_t at = line.find_first_of(kDigits); at != line.npos;
       at = line.find_first_of(kDigits, at)) {
    const std::size_t end = std::min(line.find_first_not_of(kDigits, at), line.size());
    if (end - at > 4) return {};
    numbers.push_back({std::stoi(std::string(line.substr(at, end - at))), end - at});
    at = end;
  }
  return numbers;
}

struct TimeOfDay {
  int hours, minutes, seconds;
};

std::optional<std::time_t> local_time(int year, int month, int day, const TimeOfDay& at) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::tm time{.tm_sec = at.seconds,
               .tm_min = at.minutes,
               .tm_hour = at.hours,
               .tm_mday = day,
               .tm_mon = month - 1,
               .tm_year = year - 1900,
               .tm_isdst = -1};
  return std::mktime(&time);
}

// The times that the line can mean, or none for a line that begins no record.
std::vector<std::optional<std::time_t>> times_of(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() < 2 * kMark.size() || !line.starts_with(kMark) || !line.ends_with(kMark)) {
    return {};
  }
  const std::vector<Number> n = numbers_in(line);
  if (n.size() != 6) return {};
  const bool after_noon = line.find("(PM)") != line.npos;
  const bool twelve_hours = after_noon || line.find("(AM)") != line.npos;
  const TimeOfDay at{twelve_hours ? n[0].value % 12 + (after_noon ? 12 : 0) : n[0].value,
                     n[1].value, n[2].value};
  if (n[3].digits == 4) return {local_time(n[3].value, n[4].value, n[5].value, at)};
  if (n[5].digits != 4) return {};
  return {local_time(n[5].value, n[3].value, n[4].value, at),
          local_time(n[5].value, n[4].value, n[3].value, at)};
}

}  // namespace

bool holds_record_between(const std::filesystem::path& log, std::time_t first, std::time_t last) {
  std::ifstream file(log, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    for (const std::optional<std::time_t> time : times_of(line)) {
      if (time && *time >= first && *time <= last) return true;
    }
  }
  return false;
}

}  // namespace server
