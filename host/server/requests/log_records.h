// The records of the logs that the agent keeps in a workstation's folder on the server. Each
// record begins with a line that gives the time and the date by the workstation's clock, as its
// country writes them. That clock is the workstation's own: it may be far from the server's.
#pragma once

#include <array>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/report/messages.h"

namespace server {

struct LogRecord {
  // What its first line means, read in the host's local time. A date whose order the record leaves
  // open, such as 01-04-2027, means two times, in the order month first and day first; any other
  // date means one, given twice.
  std::array<std::time_t, 2> times{};
  // The message that the text begins with, such as QXL0221, when there is one.
  std::optional<platform::Message> message;
  // Of a message that ends a request: its text, in the lines that the agent wrapped it into,
  // joined again. Empty for any other.
  std::string text;
};

struct Log {
  std::deque<LogRecord> records;  // in the order written
  std::string skipped;            // what of the file was not read, after its name
  bool lost = false;              // records may be missing: it was no regular file, or cut short
};

// A log may grow to its workstation's quota. Of one that holds more records than this, the oldest
// are passed over.
inline constexpr std::size_t kMostRecords = 200'000;

// Empty when there is no such log.
Log read_log(const std::filesystem::path& log);

}  // namespace server
