/*
 * Follows a message from the file to the text a user reads. DosGetMessage finds it by number and
 * fills its marks, wrap_message breaks it into lines, and Convert_MsgVar and FormatTimeDate make
 * the texts that go into the marks. The fixture starts a workstation once, and tests that need
 * other messages overwrite its message file before they ask for one.
 */
#include <gmock/gmock.h>

#include "platform/report/insert.h"
#include "platform/report/message_file.h"
#include "platform/runtime/text.h"
#include "support/agent_workstation.h"

namespace platform {
namespace {

class MessageText : public testing::Test {
 protected:
  MessageText() { station.start(); }

  // The text, or the error number.
  std::string get(u16 number, std::vector<std::string> inserts = {}, std::size_t size = 60) {
    const auto text = DosGetMessage(station.kMessageFile, Message{number}, size, inserts);
    return text ? *text : decimal(text.error());
  }

  test::AgentWorkstation station;
};

TEST_F(MessageText, IsFoundAndFilled) {
  // A number counts only at the start of a line, so those inside the first text must not be taken
  // for messages. The line of dollar signs ends the last message.
  station.write(station.kMessageFile,
                "QXL0001I:see QXL0002 and QXL0000I: too\r\n"
                "QXL0002E: %2 and\r\n%1\r\n"
                "QXL0009I:last\r\n$$$$$$$$\r\n");
  EXPECT_EQ(get(1), "see QXL0002 and QXL0000I: too");
  // An error keeps its number in front of the text, while the information message above loses it.
  EXPECT_EQ(get(2), "QXL0002E: %2 and\r\n%1");
  // Inserts fill the marks in the order in which they stand, not by the digit, so the first goes
  // to %2. An inserted %1 is not filled again, and the spare third insert is ignored.
  EXPECT_EQ(get(2, {"A%1.TXT", "B", "C"}), "QXL0002E: A%1.TXT and\r\nB");
  EXPECT_EQ(get(2, {"A"}), "QXL0002E: A and\r\n%1") << "a mark without an insert stays";
  // The raw text has 20 characters. Replacing a mark of 2 by 43 gives 61, one more than the 60
  // allowed.
  EXPECT_EQ(get(2, {std::string(43, 'x')}), "316");
  EXPECT_EQ(get(2, {std::string(43, 'x'), ""}), "316") << "too long before the second insert";
  // 42 characters give exactly 60 after the first insert, and the empty second one then takes away
  // its mark, which leaves 58.
  EXPECT_EQ(get(2, {std::string(42, 'x'), ""}).size(), 58U);
  EXPECT_EQ(get(3), "317");
  EXPECT_EQ(get(9), "last");
  // The text has 29 characters, so a size of 29 is just enough and 28 is not.
  EXPECT_EQ(get(1, {}, 29).size(), 29U);
  EXPECT_EQ(get(1, {}, 28), "316");
  EXPECT_EQ(DosGetMessage(R"(C:\NONE.MSG)", Message{1}, 60).error(), Error::file_not_found);
}

TEST_F(MessageText, IsFoundWhereverAReadEnds) {
  // These offsets move the message across byte 8192 one step at a time, so a block that ends there
  // would cut its number, its text or its line end.
  for (std::size_t offset = 8160; offset < 8200; ++offset) {
    station.write(station.kMessageFile,
                  std::string(offset, ' ') + "QXL0044I:found it\r\nQXL0045I:next\r\n");
    EXPECT_EQ(get(44), "found it") << offset;
  }
}

TEST_F(MessageText, IsWrittenInLines) {
  const auto x = [](std::size_t count) { return std::string(count, 'x'); };
  // A line holds 79 characters. A break before a word takes the blank along to the next line,
  // which leaves 78 for the rest of it: 70 and 100 letters become 70, a blank with 78, and 22.
  const struct {
    std::string text, lines;
  } cases[] = {
      {"QXL0211I: short", "QXL0211: short\r\n"},
      {x(100), x(79) + "\r\n" + x(21) + "\r\n"},
      {x(79) + " " + x(5), x(79) + "\r\n " + x(5) + "\r\n"},
      {x(70) + " " + x(100), x(70) + "\r\n " + x(78) + "\r\n" + x(22) + "\r\n"},
      {x(78) + "\n" + x(5), x(78) + "\r\n" + x(5) + "\r\n"},
      {x(78) + "\r\n" + x(5), x(78) + "\r\n" + x(5) + "\r\n"},
      {x(79) + "\r\n" + x(5), x(79) + "\r\n" + x(5) + "\r\n"},
      // A log's text, whose carriage returns are gone: a line that fits keeps its last word.
      {x(73) + " path.\n" + x(5), x(73) + " path.\r\n" + x(5) + "\r\n"},
      {x(73) + " paths.\n" + x(5), x(73) + "\r\n paths.\r\n" + x(5) + "\r\n"},
  };
  for (const auto& row : cases) EXPECT_EQ(wrap_message(row.text), row.lines);
}

TEST_F(MessageText, InsertsBecomeTexts) {
  // The last three arguments shift the time: 23:30 and 45 minutes more is 00:15 on the next day,
  // here in a new year. A blank as the sign leaves the time as it is.
  const auto stamp = [](u16 year, u8 month, u8 day, u8 hours, u8 minutes, char sign, u8 by_hours,
                        u8 by_minutes) {
    return Insert::time_stamp(
        {year, month, day, hours, minutes, 7, {}, sign, by_hours, by_minutes});
  };
  const std::string full(16, 'F');
  // A word ends at the first blank and a text at the first zero. The name parts lie in fields of
  // 16, 16, 32 and 16 characters; the third is cut at its blank and the fourth does not appear.
  // The dates include the leap day of 2000, which 1900 did not have.
  const struct {
    Insert insert;
    std::string text;
  } cases[] = {
      {Insert::word(R"(C:\A.B word)"), R"(C:\A.B)"},
      {Insert::text({"two words\0 more", 15}), "two words"},
      {Insert::name_parts(padded("PRODUCT", 16) + full + padded("A B", 32) + full),
       "PRODUCT." + full + ".A"},
      {Insert::name_parts(" X"), ""},
      {Insert::number(-5), "-5"},
      {Insert::hex(0x01AB), "01ab"},
      {Insert::hex_bytes({0x12, 0x34, 0x56, 0xEF}), "123456ef"},
      {stamp(1999, 12, 31, 23, 30, '+', 0, 45), "00:15:07 (AM) 01-01-2000"},
      {stamp(2000, 3, 1, 0, 10, '-', 0, 20), "11:50:07 (PM) 02-29-2000"},
      {stamp(1900, 3, 1, 0, 10, '-', 12, 0), "12:10:07 (PM) 02-28-1900"},
      {stamp(2001, 1, 1, 0, 0, '-', 1, 0), "11:00:07 (PM) 12-31-2000"},
      {stamp(1995, 4, 3, 9, 5, ' ', 1, 0), "09:05:07 (AM) 04-03-1995"},
  };
  for (const auto& row : cases) {
    EXPECT_THAT(Convert_MsgVar({&row.insert, 1}),
                testing::Optional(testing::ElementsAre(row.text)));
  }
}

TEST_F(MessageText, TimesFollowTheCountry) {
  const auto in_country = [&](u16 country) {
    station.config.country = country;
    // The country is part of the machine's setup, so it takes a new start to have an effect.
    station.start();
    return FormatTimeDate({1995, 4, 3, 13, 5, 7});
  };
  EXPECT_EQ(in_country(49), "13:05:07 03.04.1995");
  EXPECT_EQ(in_country(81), "13:05:07 1995-04-03");
}

}  // namespace
}  // namespace platform
