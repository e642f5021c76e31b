/*
 * Copies of files and trees are run on emulated drives and checked for content, time, attributes
 * and the error returned. DosCopy takes the source first and an option that decides what may
 * happen to an existing target, while CopyWholeFile takes the target first and folds its failures
 * into one error. The refusals and failures are followed by a look at the files, because a copy
 * that fails must not leave a partial or changed target.
 */
#include "platform/calls/copy.h"

#include "platform/runtime/directory.h"
#include "support/program_test.h"

namespace platform {
namespace {

using namespace copy_option;

constexpr machine::FileTime kSomeTime{.date = 0x1A65, .time = 0x6B2D};
// The archive bit is left out, although DOS sets it on files it writes. A copy matches only if the
// source's attributes were carried over.
constexpr u8 kHiddenAndReadOnly = 0x03;

class Copy : public test::ProgramTest {
 protected:
  Copy() {
    ws.write(R"(C:\SRC\F)", "new");
    ws.write(R"(C:\SRC\SUB\G)", "deep");
    ws.write(R"(D:\OLD\F)", "old");
    // Time and attributes come last, since writing the content would change the time and a
    // read-only file could not be written.
    DosSetPathInfo(R"(SRC\F)", {.written = kSomeTime, .attributes = kHiddenAndReadOnly});
  }
  static bool looks_like_source(std::string_view path) {
    // A missing file gives an empty entry, which does not match, so the check fails without
    // touching an empty optional.
    const Entry entry = FindStat(path).value_or({});
    return entry.time == kSomeTime && entry.attributes == kHiddenAndReadOnly;
  }
};

TEST_F(Copy, PutsAFileWhereTheTargetSays) {
  // The directory has to exist first. Otherwise D:\DIR would be taken as the name for the new
  // file, as D:\NAMED is.
  make_directory(R"(D:\DIR)");
  for (const auto& [target, option, result] : {std::tuple{R"(D:\NAMED)", kNewOnly, R"(D:\NAMED)"},
                                               {"D:", kNewOnly, R"(D:\F)"},
                                               {R"(E:\)", kNewOnly, R"(E:\F)"},
                                               {R"(D:\DIR)", kNewOnly, R"(D:\DIR\F)"},
                                               {R"(D:\OLD\F)", kReplace, R"(D:\OLD\F)"}}) {
    EXPECT_EQ(DosCopy(R"(SRC\F)", target, option), Error::none) << target;
    EXPECT_EQ(ws.read(result), "new");
    EXPECT_TRUE(looks_like_source(result)) << target;
  }
}

TEST_F(Copy, RefusesAndChangesNothing) {
  // Rows differ in how the target is named: with kNewOnly an existing file is access_denied when
  // named in full and file_exists when found through its directory. A file is also recognized as
  // its own target when spelled another way, and a directory cannot be copied into one below
  // itself.
  struct Case {
    std::string source, target;
    u16 option;
    Error error;
  };
  // clang-format off
  const Case cases[] = {
      {R"(SRC\F)",            R"(D:\OLD\F)",         4,         Error::invalid_parameter},
      {std::string(68, 'A'),  R"(D:\OLD\F)",         kReplace,  Error::name_not_8_3},
      {"MISSING",             R"(D:\OLD\F)",         kReplace,  Error::path_not_found},
      {"SRC",                 R"(D:\OLD\F)",         kReplace,  Error::bad_directory},
      {"SRC",                 R"(D:\NO\WHERE)",      kReplace,  Error::bad_directory},
      {R"(SRC\F)",            R"(D:\OLD\F)",         kNewOnly,  Error::access_denied},
      {R"(SRC\F)",            R"(D:\OLD)",           kNewOnly,  Error::file_exists},
      {R"(SRC\F)",            R"(D:\MISSING)",       kAppend,   Error::file_not_found},
      {R"(D:\OLD\F)",         R"(SRC\F)",            kReplace,  Error::access_denied},
      {R"(D:\OLD\F)",         R"(d:old\..\old\f)",   kReplace,  Error::access_denied},
      {R"(D:\OLD\F)",         R"(D:\OLD)",           kAppend,   Error::access_denied},
      {R"(D:\OLD)",           "D:",                  kReplace,  Error::access_denied},
      {R"(D:\OLD)",           R"(D:\OLD\INNER)",     kReplace,  Error::access_denied},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(DosCopy(c.source, c.target, c.option), c.error) << c.source << " to " << c.target;
    // All rows work on the same two files, so they are checked after each one.
    EXPECT_EQ(ws.read(R"(D:\OLD\F)") + ws.read(R"(C:\SRC\F)"), "oldnew");
  }
}

TEST_F(Copy, AnswersItsOwnNumbersForWhatDosHasNoneFor) {
  // Callers put them into their records as numbers.
  EXPECT_EQ(u16(DosCopy(std::string(68, 'A'), R"(D:\OLD\F)", kReplace)), 206);
  EXPECT_EQ(u16(CopyWholeFile("NEW", "MISSING")), 266);
  EXPECT_EQ(u16(DosCopy("SRC", R"(D:\OLD\F)", kReplace)), 267);
}

TEST_F(Copy, LeavesNoPartialTarget) {
  // One byte more than the small drive can hold, so the copy fails only after data has been
  // written and the new target has to be removed.
  ws.write(R"(C:\BIG)", test::patterned(kSmallDrive + 1));
  EXPECT_EQ(DosCopy("BIG", "E:", kNewOnly), Error::disk_full);
  EXPECT_FALSE(ws.exists(R"(E:\BIG)"));

  ASSERT_EQ(DosCopy(R"(D:\OLD\F)", "E:LOG", kNewOnly), Error::none);
  EXPECT_EQ(DosCopy(R"(SRC\F)", "E:LOG", kAppend), Error::none);
  // A failed append must cut the target back to its former length, not delete it: the text from
  // the two earlier copies remains.
  EXPECT_EQ(DosCopy("BIG", "E:LOG", kAppend), Error::disk_full);
  EXPECT_EQ(ws.read(R"(E:\LOG)"), "oldnew");

  const test::Hook fault = failing(machine::Function::read, Error::read_fault, 1);
  EXPECT_EQ(DosCopy("BIG", "D:", kNewOnly), Error::read_fault);
  EXPECT_FALSE(ws.exists(R"(D:\BIG)"));
}

TEST_F(Copy, CopiesATreeAndReplacesOnlyWhenAsked) {
  // In a tree, kNewOnly leaves an existing file alone and still succeeds: F stays "old" while
  // SUB\G is added. For a single file the same option is an error.
  EXPECT_EQ(DosCopy("SRC", R"(D:\OLD)", kNewOnly), Error::none);
  EXPECT_EQ(ws.read(R"(D:\OLD\F)") + ws.read(R"(D:\OLD\SUB\G)"), "olddeep");
  EXPECT_EQ(DosCopy("SRC", R"(D:\OLD)", kReplace), Error::none);
  EXPECT_EQ(ws.read(R"(D:\OLD\F)"), "new");
  EXPECT_TRUE(looks_like_source(R"(D:\OLD\F)"));

  // A search that breaks off with a real error must not pass for the end of the directory, or an
  // incomplete tree would count as copied.
  const test::Hook fault = failing(machine::Function::find_next, Error::network_path_not_found);
  EXPECT_EQ(DosCopy("SRC", "E:", kNewOnly), Error::network_path_not_found);
}

TEST_F(Copy, AWholeFileCopyHasOneFailure) {
  const std::string big = test::patterned(kSmallDrive + 1);
  ws.write(R"(C:\BIG)", big);
  EXPECT_EQ(CopyWholeFile(R"(D:\OLD\F)", "BIG"), Error::none);
  // A full drive, a file copied onto itself and a missing source all give copy_failed, so the
  // cause cannot be told from the answer.
  EXPECT_EQ(CopyWholeFile("E:BIG", "BIG"), Error::copy_failed);
  EXPECT_EQ(CopyWholeFile(R"(c:\big)", "BIG"), Error::copy_failed);
  EXPECT_EQ(CopyWholeFile("NEW", "MISSING"), Error::copy_failed);
  EXPECT_FALSE(ws.exists(R"(C:\NEW)"));
  EXPECT_TRUE(ws.read(R"(D:\OLD\F)") == big && ws.read(R"(C:\BIG)") == big);
}

}  // namespace
}  // namespace platform
