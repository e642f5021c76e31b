/*
 * Checks line reading, directory searches, current directories, path splitting and number
 * conversion on a simulated DOS workstation. Test files are written straight to its disk, and
 * hooks on the DOS calls make reads fail or count the calls made. Several paths contain a
 * double-byte character whose second byte is a backslash, which the path functions must not take
 * for a separator.
 */
#include <limits>

#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_file.h"
#include "support/program_test.h"

namespace platform {
namespace {

using machine::Function;
using RunTime = test::ProgramTest;

TEST_F(RunTime, ReadsTextInLinesAndPieces) {
  // CR LF becomes one newline, a lone CR stays in the line, and 0x1A ends the text. With a limit
  // of 5, newline included, "longer!" comes in two pieces.
  ws.write(R"(C:\F)", "one\r\n\nt\rwo\r\nlonger!\r\nend\x1Ahidden");
  auto file = TextFile::open("F");
  std::vector<std::string> lines;
  while (const auto line = file->read_line(5)) lines.push_back(*line);
  EXPECT_THAT(lines, testing::ElementsAre("one\n", "\n", "t\rwo\n", "longe", "r!\n", "end"));
  EXPECT_EQ(file->error(), Error::none);
}

TEST_F(RunTime, ALineMaySpanTwoReadsAndAFailedReadIsNoEnd) {
  // 4095 letters put the CR at byte 4096 and the LF at 4097, so reading in blocks of 4096 parts
  // the pair.
  const std::string line(4095, 'x');
  ws.write(R"(C:\F)", line + "\r\n" + line + "\r\n");
  auto file = TextFile::open("F");
  EXPECT_EQ(file->read_line(), line + '\n');
  {
    const test::Hook fault = failing(Function::read, Error::read_fault);
    EXPECT_EQ(file->read_line(), std::nullopt);
  }
  // The hook is gone by now, but the error sticks: a caller that sees no line must ask error()
  // whether the file has ended.
  EXPECT_EQ(file->read_line(), std::nullopt);
  EXPECT_EQ(file->error(), Error::read_fault);
}

TEST_F(RunTime, SearchesNestAndRunToTheirEnd) {
  for (const char* path : {R"(C:\A\1)", R"(C:\A\2)", R"(C:\B\3)"}) ws.write(path, "");
  std::vector<std::string> found;
  // DOS keeps the state of a search in the transfer area, so the inner search must not disturb
  // that of the outer one.
  Search outer("*.*", kAnyEntry);
  while (const auto directory = outer.next()) {
    Search inner(join_path(directory->name, "*.*"), 0);
    while (const auto file = inner.next()) found.push_back(directory->name + file->name);
  }
  EXPECT_THAT(found, testing::UnorderedElementsAre("A1", "A2", "B3"));
  EXPECT_FALSE(outer.broke_off());

  int further_calls = 0;
  const test::Hook counter(ws, machine::vectors::kDos, [&](machine::Registers& r) {
    further_calls += r.ah() == u8(Function::find_next);
    return false;
  });
  // One entry is taken, yet the search runs on: one find_next for the second file and one that
  // finds no more.
  Search(R"(A\*.*)", 0).next();
  EXPECT_EQ(further_calls, 2);
}

TEST_F(RunTime, KnowsItsDirectories) {
  ws.write(R"(D:\DIR\FILE)", "");
  // Changing the directory of D: leaves C: the current drive.
  EXPECT_EQ(change_directory("D:DIR"), Error::none);
  EXPECT_EQ(current_directory().value_or(""), R"(C:\)");
  EXPECT_EQ(current_directory('d').value_or(""), R"(D:\DIR)");
}

TEST_F(RunTime, FormatsNumbersAndTakesPathsApart) {
  // The width counts the sign, so -7 in 4 is -007, and it is a minimum: 12345 in 2 is not cut.
  EXPECT_EQ(decimal(-7, 4) + decimal(12345, 2) + decimal(5, 3, ' '), "-00712345  5");
  EXPECT_EQ(hexadecimal(0xFE, 4), "00FE");
  const std::string directory = R"(C:\)" + test::kHyou;
  EXPECT_EQ(join_path(directory, "F"), directory + R"(\F)");
  EXPECT_EQ(last_part(directory), test::kHyou);
  EXPECT_EQ(parent_path(directory), "C:");
  EXPECT_EQ(AfterLastBackslash(R"(D:\DIR\NAME)"), 7U);
  // A backslash in first place does not count, so the result is 0 and not 1.
  EXPECT_EQ(AfterLastBackslash(R"(\NAME)"), 0U);
  EXPECT_EQ(AfterLastBackslash(directory), 3U) << "a trail byte is no backslash";
  using Directories = std::vector<std::string_view>;
  EXPECT_EQ(directories_along(R"(C:\A\B\F)"), (Directories{R"(C:\A)", R"(C:\A\B)"}));
  // The last part is left out unless a backslash follows it, and a doubled backslash adds no empty
  // directory.
  EXPECT_EQ(directories_along(R"(\A\\B\)"), (Directories{R"(\A)", R"(\A\\B)"}));
  EXPECT_EQ(directories_along(directory + R"(\F)"), Directories{directory});
  EXPECT_EQ(directories_along(directory), Directories{});
}

TEST_F(RunTime, ReadsTheNumberThatATextBeginsWith) {
  constexpr i32 kMost = std::numeric_limits<i32>::max(), kLeast = std::numeric_limits<i32>::min();
  // Leading white space and one sign are taken, then digits up to the first other character.
  // Values out of range stop at the nearest limit, so 2147483648 gives 2147483647.
  const std::pair<std::string_view, i32> cases[] = {
      {"5", 5},
      {" 5", 5},
      {"\t\n\v\f\r 5", 5},
      {"+5", 5},
      {"-5", -5},
      {"5x", 5},
      {"007 8", 7},
      {"0x5", 0},
      {"", 0},
      {" ", 0},
      {"x5", 0},
      {"-", 0},
      {"+-5", 0},
      {"- 5", 0},
      {"-0", 0},
      {"2147483647", kMost},
      {"2147483648", kMost},
      {"99999999999999999999", kMost},
      {"-2147483648", kLeast},
      {"-99999999999999999999", kLeast},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(decimal_value(text), value) << text;
}

}  // namespace
}  // namespace platform
