/*
 * Checks the calls for memory, environment, time, country, signals and program end, and then those
 * for screen and keyboard. Results are compared with the simulated machine's own state, such as
 * memory blocks, interrupt vectors and screen cells, and not just with what the calls return.
 * Where a test needs a particular answer from DOS, it puts a hook on the DOS vector: the hook
 * fills the registers and returns true for the function it handles, and returns false to let any
 * other through.
 */
#include "platform/calls/process.h"

#include "platform/calls/console.h"
#include "platform/runtime/environment.h"
#include "support/program_test.h"

namespace platform {
namespace {

using machine::Function;
using machine::Registers;
using ProcessCalls = test::ProgramTest;
using ConsoleCalls = test::ProgramTest;

TEST_F(ProcessCalls, AllocatesWholeParagraphs) {
  u16 segment = 0;
  ASSERT_EQ(DosAllocSeg(1514, segment), Error::none);
  // DOS keeps a block's header in the paragraph just below it, hence segment - 1. 1514 bytes are
  // 94 paragraphs of 16 and 10 bytes more, which rounds up to 95.
  EXPECT_EQ(machine::at<machine::MemoryBlock>(machine::far_ptr(segment - 1)).size, 95);
  EXPECT_EQ(DosFreeSeg(segment), Error::none);
}

TEST_F(ProcessCalls, ReadsTheEnvironmentAndThePathBehindIt) {
  EXPECT_EQ(environment_value("SKVRBASE"), R"(C:\SKVR)");
  // SKVR is only the beginning of SKVRBASE, so a search that compares prefixes would wrongly find
  // it.
  EXPECT_EQ(environment_value("SKVR"), std::nullopt);
  EXPECT_EQ(program_path(), ws.program);
  u16 segment = 0;
  u16 offset = 0;
  DosGetEnv(segment, offset);
  EXPECT_EQ(machine::text_at(machine::far_ptr(segment, offset - 3), 9), ".EXE");

  // The program's path lies behind the variables, so it must also be found when there are none to
  // skip.
  ws.environment = {};
  start();
  EXPECT_EQ(program_path(), ws.program);
}

TEST_F(ProcessCalls, SleepsAcrossMidnight) {
  // Five hundredths of a second before midnight; an hour has 360,000 hundredths.
  u32 hundredths = 24 * 360'000 - 5;
  const test::Hook clock(ws, machine::vectors::kDos, [&](Registers& r) {
    if (r.ah() != u8(Function::time)) return false;
    // Reading the clock is what moves it on, by one hundredth a time, so the test needs no real
    // waiting.
    const u32 now = hundredths++ % (24 * 360'000);
    r.cx = machine::word(now / 360'000, now / 6000 % 60);
    r.dx = machine::word(now / 100 % 60, now % 100);
    return true;
  });
  DosSleep(100);
  DateTime now;
  DosGetDateTime(now);
  // The sleep of 100 milliseconds is 10 hundredths: it starts at 5 before midnight and ends on the
  // reading 5 after it. The next reading, made here, gives 6. A plain difference of the two times
  // would turn negative at midnight.
  EXPECT_EQ(std::tie(now.hours, now.seconds, now.hundredths), std::tuple(0, 0, 6));
}

TEST_F(ProcessCalls, TellsOfTheCountry) {
  machine::CountryInfo info{};
  ASSERT_EQ(DosGetCtryInfo({}, info), Error::none);
  EXPECT_EQ(std::pair(u16{info.country}, u16{info.date_format}), std::pair(u16{81}, u16{2}));
  // Filled with ones, so that the four zeros behind the two ranges must come from the call.
  std::array<u8, 8> ranges{1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(DosGetDBCSEv({}, ranges), Error::none);
  EXPECT_THAT(ranges, testing::ElementsAre(0x81, 0x9F, 0xE0, 0xFC, 0, 0, 0, 0));

  const test::Hook console(ws, machine::vectors::kDos, [](Registers& r) {
    if (r.ax != 0x440C || r.cx != 0x036B) return false;
    // The first word is the length in bytes of the five words after it. Then come a count of 1
    // with page 437 and a count of 2 with 850 and 932, so the caller's list needs three places.
    machine::at<std::array<machine::le16, 6>>(r.ds_dx()) = {10, 1, 437, 2, 850, 932};
    return true;
  });
  u16 pages[3];
  std::size_t count = 0;
  EXPECT_EQ(DosGetCp({pages, 2}, count), Error::code_page_list_too_long);
  EXPECT_EQ(DosGetCp(pages, count), Error::none);
  EXPECT_THAT(std::vector(pages, pages + count), testing::ElementsAre(437, 850, 932));
}

TEST_F(ProcessCalls, HooksOnlyTheTwoBreakKeys) {
  const machine::Handler handler = [](Registers&) {};
  EXPECT_EQ(DosSetSigHandler(handler, Signal{2}), Error::invalid_signal);
  EXPECT_EQ(DosSetSigHandler(handler, Signal::ctrl_break), Error::none);
  EXPECT_EQ(get_vector(0x1B), machine::entry_point(handler));
  // Vector 0x23 is DOS's own break exit and must not get the handler along with 0x1B.
  EXPECT_NE(get_vector(0x23), machine::entry_point(handler));
  EXPECT_EQ(DosError(4), Error::invalid_parameter);
}

TEST_F(ProcessCalls, ExitTidiesUpInOrder) {
  // Static because the functions given to at_exit capture nothing; the clear() makes the test
  // repeatable within one process.
  static std::string seen;
  seen.clear();
  const pc::Ending ending = ws.run([]() -> int {
    at_exit([] { seen += "first"; });
    at_exit([] { seen += "last;"; });
    VioSetCurType(Cursor::hidden);
    // DosExit does not come back, so the lambda needs no return. The functions then run with the
    // last registered first, and the hidden cursor gets its shape back.
    DosExit(213);
  });
  EXPECT_EQ(ending.exit_code, 213);
  EXPECT_EQ(seen, "last;first");
  EXPECT_EQ(ws.pc().screen().cursor(), (pc::Position{23, 0}));
  EXPECT_EQ(ws.pc().screen().cursor_shape(), 0x0607);
}

TEST_F(ConsoleCalls, WritesColoursAndScrolls) {
  const pc::Screen& screen = ws.pc().screen();
  VioWrtCharStrAtt("ab\ncd", {3, 78}, 0x1F);
  // The third cell is row 4, column 78: past the right edge the call goes on at its starting
  // column, as the text did after its line break.
  VioWrtNAttr(0x70, 3, {3, 78});
  EXPECT_EQ(screen.cell(3, 79), (pc::Cell{'b', 0x70}));
  EXPECT_EQ(screen.cell(4, 78), (pc::Cell{'c', 0x70}));
  EXPECT_EQ(screen.cell(4, 79), (pc::Cell{'d', 0x1F}));

  // The corner at 999 is cut to the screen, so only column 79 from row 3 down moves. The d rises
  // from row 4 and lands beside the a.
  VioScrollUp({3, 79, 999, 999}, 1, 0x20);
  EXPECT_EQ(screen.row(3).substr(78), "ad");
  EXPECT_EQ(screen.cell(24, 79), (pc::Cell{' ', 0x20}));
  VioScrollDn({3, 78, 4, 79}, 1, 0x20);
  EXPECT_EQ(screen.row(4).substr(78), "ad");
  VioScrollUp({}, kWholeScreen, 0x07);
  EXPECT_TRUE(screen.blank());
}

TEST_F(ConsoleCalls, ReadsKeys) {
  Key key;
  EXPECT_EQ(KbdCharIn(key, KeyWait{2}), Error::invalid_wait_flag);
  // With no key waiting this must return at once and say so through the status.
  KbdCharIn(key, KeyWait::no_wait);
  EXPECT_EQ(key.status, Key::Status::none);
  ws.pc().keyboard().type("y");
  ws.pc().keyboard().type(pc::keys::kDown);
  KbdCharIn(key, KeyWait::wait);
  EXPECT_EQ(std::tie(key.status, key.character), std::tuple(Key::Status::read, 'y'));
  KbdCharIn(key, KeyWait::wait);
  EXPECT_EQ(std::tie(key.status, key.scan_code), std::tuple(Key::Status::extended, 0x50));
}

}  // namespace
}  // namespace platform
