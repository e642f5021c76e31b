// The times of the records in the agent's logs, as a country writes them.
#include "server/requests/log_records.h"

#include <gmock/gmock.h>

#include "support/files.h"

namespace {

std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds) {
  std::tm time{.tm_sec = seconds,
               .tm_min = minutes,
               .tm_hour = hours,
               .tm_mday = day,
               .tm_mon = month - 1,
               .tm_year = year - 1900,
               .tm_isdst = -1};
  return std::mktime(&time);
}

TEST(LogRecords, AreFoundByTheTimeOfTheirFirstLine) {
  const std::string body =
      "QXL0221: The install request APP succeeded.\r\n\r" + std::string(79, '\xCD') + "\r\n";
  // clang-format off
  const std::pair<std::string, std::vector<std::time_t>> cases[] = {
      {"01:05:07 (PM) 04-03-1995", {local_time(1995, 4, 3, 13, 5, 7), local_time(1995, 3, 4, 13, 5, 7)}},
      {"13:05:07 1995-04-03",      {local_time(1995, 4, 3, 13, 5, 7)}},
      {"13.05.07 24.12.2026",      {local_time(2026, 12, 24, 13, 5, 7)}},
      {"12:00:00 (PM) 12/24/2026", {local_time(2026, 12, 24, 12, 0, 0)}},
      {"00:30:00 (AM) 12-24-2026", {local_time(2026, 12, 24, 0, 30, 0)}},
  };
  // clang-format on
  const test::TempFolder folder;
  const std::filesystem::path log = folder / "MESSAGE.DAT";
  for (const auto& [time, meant] : cases) {
    test::write_file(log, "** Skelvorantis logged at " + time + " **\r\n" + body);
    for (const std::time_t second : meant) {
      EXPECT_TRUE(server::holds_record_between(log, second, second)) << time;
      EXPECT_FALSE(server::holds_record_between(log, second + 1, second + 1)) << time;
      EXPECT_FALSE(server::holds_record_between(log, second - 1, second - 1)) << time;
    }
  }
  // A line of the text is no record's first, whatever numbers it holds.
  test::write_file(log, "An error at 13:05:07 1995-04-03 **\r\n" + body);
  EXPECT_FALSE(server::holds_record_between(log, 0, std::numeric_limits<std::time_t>::max()));
  EXPECT_FALSE(server::holds_record_between(folder / "NONE.DAT", 0, 1));
}

}  // namespace
