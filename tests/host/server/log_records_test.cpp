// The records of the agent's logs: their times, as a country writes them, and the text of those
// that end a request.
#include "server/requests/log_records.h"

#include <gmock/gmock.h>

#include "support/files.h"

namespace {

using namespace std::string_literals;
using platform::Message;

// Takes the month from 1 and the year in full, so April 1995 becomes tm_mon 3 and tm_year 95. The
// result is in the time zone of the process, and the -1 leaves it to mktime to decide whether
// summer time applies.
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

// Builds one record as it stands in the log: the line with the time, the text, then a lone
// carriage return and a row of 79 bytes 0xCD. Calls can be joined with + to make a longer log.
std::string record(const std::string& time, const std::string& text) {
  return "** Skelvorantis logged at " + time + " **\r\n" + text + "\r\n\r" +
         std::string(79, '\xCD') + "\r\n";
}

// Each time is expected in two readings, month first and then day first. 04-03-1995 can be 3 April
// or 4 March, so the two differ; in 24.12.2026 the 24 can be no month, and with the year in front
// the order is settled, so both are the same. With (PM), 01 becomes 13 but 12 stays 12.
TEST(LogRecords, AreFoundByTheTimeOfTheirFirstLine) {
  // clang-format off
  const std::pair<std::string, std::array<std::time_t, 2>> cases[] = {
      {"01:05:07 (PM) 04-03-1995", {local_time(1995, 4, 3, 13, 5, 7), local_time(1995, 3, 4, 13, 5, 7)}},
      {"13:05:07 1995-04-03",      {local_time(1995, 4, 3, 13, 5, 7), local_time(1995, 4, 3, 13, 5, 7)}},
      {"13.05.07 24.12.2026",      {local_time(2026, 12, 24, 13, 5, 7), local_time(2026, 12, 24, 13, 5, 7)}},
      {"12:00:00 (PM) 12/24/2026", {local_time(2026, 12, 24, 12, 0, 0), local_time(2026, 12, 24, 12, 0, 0)}},
      {"00:30:00 (AM) 12-24-2026", {local_time(2026, 12, 24, 0, 30, 0), local_time(2026, 12, 24, 0, 30, 0)}},
  };
  // clang-format on
  const test::TempFolder folder;
  const std::filesystem::path log = folder / "MESSAGE.DAT";
  for (const auto& [time, meant] : cases) {
    test::write_file(log, record(time, "QXL0221: The install request APP succeeded."));
    const server::Log read = server::read_log(log);
    ASSERT_EQ(read.records.size(), 1u) << time;
    EXPECT_EQ(read.records[0].times, meant) << time;
  }
  // A line of the text is no record's first, whatever numbers it holds.
  test::write_file(log, record("13:05:07 1995-04-03", "An error at 13:05:07 1995-04-03 **"));
  EXPECT_EQ(server::read_log(log).records.size(), 1u);
  // A log that does not exist reads as one without records.
  EXPECT_TRUE(server::read_log(folder / "NONE.DAT").records.empty());
}

TEST(LogRecords, KeepTheTextOfThoseThatEndARequestJoinedAgain) {
  const test::TempFolder folder;
  const std::filesystem::path log = folder / "MESSAGE.DAT";
  // The name has 70 + 1 + 16 = 87 characters, so the cut after 79 below leaves 8 for the next
  // line. With the blank in front, the first piece fills 80 columns.
  const std::string name = std::string(70, 'A') + "." + std::string(16, 'B');
  // As the agent wraps it: at the blank, which begins the next line, and within the long name.
  const std::string wrapped = "QXL0225: The install request\r\n " + name.substr(0, 79) + "\r\n" +
                              name.substr(79) + " failed.\r\nThe messages before this one";
  test::write_file(log, record("13:05:07 1995-04-03", "QXL0211: An unexpected error stopped.") +
                            record("13:05:08 1995-04-03", wrapped) +
                            record("13:05:09 1995-04-03", "No message at all"));
  const server::Log read = server::read_log(log);
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].message, Message::unexpected_error);
  EXPECT_EQ(read.records[0].text, "");
  EXPECT_EQ(read.records[1].message, Message::install_failed);
  // Joining takes out the line ends and puts nothing in their place, which is why "failed." runs
  // straight into "The".
  EXPECT_EQ(read.records[1].text,
            "QXL0225: The install request " + name + " failed.The messages before this one");
  // A text that begins with no message number still makes a record, but one without a message.
  EXPECT_EQ(read.records[2].message, std::nullopt);
}

}  // namespace
