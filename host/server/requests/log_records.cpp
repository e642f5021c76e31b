#include "server/requests/log_records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/message_file.h"
#include "server/requests/server_files.h"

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
std::optional<std::array<std::time_t, 2>> times_of(std::string_view line) {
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
  std::optional<std::time_t> first, second;
  if (n[3].digits == 4) {
    first = second = local_time(n[3].value, n[4].value, n[5].value, at);
  } else if (n[5].digits == 4) {
    first = local_time(n[5].value, n[3].value, n[4].value, at);
    second = local_time(n[5].value, n[4].value, n[3].value, at);
  }
  if (!first) first = second;
  if (!second) second = first;
  if (!first) return {};
  return std::array{*first, *second};
}

// The message that a record's text begins with, as in "QXL0221: The install request ...".
std::optional<platform::Message> message_of(std::string_view line) {
  constexpr std::size_t kNumberDigits = 4;
  if (!line.starts_with(platform::kProduct)) return {};
  line.remove_prefix(platform::kProduct.size());
  if (line.size() <= kNumberDigits || line[kNumberDigits] != ':') return {};
  u16 number = 0;
  for (const char digit : line.substr(0, kNumberDigits)) {
    if (kDigits.find(digit) == kDigits.npos) return {};
    number = u16(number * 10 + (digit - '0'));
  }
  if (!platform::role_of(platform::Message(number))) return {};
  return platform::Message(number);
}

// Longer than any message that ends a request, with the longest name.
constexpr std::size_t kLongestText = 512;
// Much longer than any line that the agent writes, which wraps its messages.
constexpr std::size_t kLongestLine = 4096;

}  // namespace

Log read_log(const std::filesystem::path& path) {
  Log log;
  std::size_t passed_over = 0;
  bool first_line = false;  // of a record's text
  bool in_text = false;     // in the text of a message that ends a request
  const ServerFile file = read_server_lines(path, kLongestLine, [&](std::string_view line) {
    if (const auto times = times_of(line)) {
      if (log.records.size() == kMostRecords) {
        log.records.pop_front();
        ++passed_over;
      }
      log.records.push_back({.times = *times});
      first_line = true;
      in_text = false;
      return;
    }
    if (log.records.empty()) return;
    LogRecord& record = log.records.back();
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with('\r')) {  // the separator that closes the record
      first_line = in_text = false;
    } else if (std::exchange(first_line, false)) {
      record.message = message_of(line);
      in_text =
          record.message && platform::role_of(*record.message) == platform::Role::ends_request;
    }
    if (in_text) record.text.append(line.substr(0, kLongestText - record.text.size()));
  });
  log.skipped = file.skipped;
  log.lost = file.lost;
  if (passed_over != 0) {
    log.skipped += (log.skipped.empty() ? "" : "; it ") + std::string("holds more than ") +
                   std::to_string(kMostRecords) + " records, of which the oldest " +
                   std::to_string(passed_over) + " were passed over";
  }
  return log;
}

}  // namespace server
