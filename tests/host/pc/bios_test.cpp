/*
 * Drives the BIOS as a program would, by loading registers and raising interrupts, and compares
 * the answers with video memory, the screen object and the board's clock. Fixture tests share
 * these through a board and a BIOS built anew for each one. Keys arrive by that clock, so a test
 * waits with idle() or with a read that blocks.
 */
#include "pc/bios/bios.h"

#include <gtest/gtest.h>

#include "machine/bios.h"
#include "machine/dos.h"

namespace {

using namespace machine;
using namespace std::chrono_literals;

class BiosTest : public testing::Test {
 protected:
  static Registers raise(u8 vector, Registers r) {
    interrupt(vector, r);
    return r;
  }
  static void put(u8 row, u8 column, char character, u8 attribute, u16 count) {
    // Function 9 writes at the cursor and leaves it there, so function 2 has to place it first.
    raise(vectors::kVideo, {.ax = 0x0200, .dx = word(row, column)});
    raise(vectors::kVideo, {.ax = word(9, character), .bx = attribute, .cx = count});
  }
  // Function 1 only looks, and sets the zero flag for no key; function 0, in read_key, takes the
  // key.
  static bool key_waits() { return !raise(vectors::kKeyboard, {.ax = 0x0100}).zero(); }
  static u16 read_key() { return raise(vectors::kKeyboard, {}).ax; }
  auto elapsed() { return board.clock().now() - start; }

  pc::Board board{true};
  pc::Bios bios{board, {}};
  pc::Clock::TimePoint start = board.clock().now();
};

TEST_F(BiosTest, CellsLieInVideoMemoryAndNeverBeyondIt) {
  put(1, 2, 'x', 0x1F, 2);
  // Cell (1, 2) starts at (80 + 2) * 2 = 164, so reading from 162 takes in a blank neighbour on
  // either side.
  EXPECT_EQ(as_text(memory(far_ptr(0xB800, 162), 8)), " \ax\x1Fx\x1F \a");
  EXPECT_EQ(raise(vectors::kVideo, {.ax = 0x0800}).ax, 0x1F78);
  EXPECT_EQ(raise(vectors::kVideo, {.ax = 0x0300}).dx, 0x0102);
  EXPECT_EQ(raise(vectors::kVideo, {.ax = 0x0F00}).ax, 0x5003);
  EXPECT_EQ(at<u8>(bios::kLastScreenRow), 24);

  // The last cell is at (24 * 80 + 79) * 2 = 3998: one copy fits, and the bytes after it stay
  // zero.
  put(24, 79, 'y', 0x07, 0xFFFF);
  put(200, 200, 'z', 0x07, 1);
  EXPECT_EQ(as_text(memory(far_ptr(0xB800, 3998), 4)), std::string_view("y\a\0\0", 4));
}

TEST_F(BiosTest, ScrollingMovesOnlyTheWindow) {
  for (u8 row = 0; row < 4; ++row) put(row, 0, char('a' + row), 0x07, 3);
  const auto corner = [this] {
    std::string text;
    for (int row = 0; row < 4; ++row) text += bios.screen.row(row).substr(0, 3) + '|';
    return text;
  };
  // Up one line in column 1, rows 0 to 2: a, b, c become b, c, blank.
  raise(vectors::kVideo, {.ax = 0x0601, .bx = 0x1F00, .cx = 0x0001, .dx = 0x0201});
  EXPECT_EQ(corner(), "aba|bcb|c c|ddd|");
  EXPECT_EQ(bios.screen.cell(2, 1).attribute, 0x1F);
  raise(vectors::kVideo, {.ax = 0x0702, .cx = 0x0002, .dx = 0x0302});
  EXPECT_EQ(corner(), "ab |bc |c a|ddb|");
  raise(vectors::kVideo, {.ax = 0x0600, .dx = 0x1850});  // one column too wide
  EXPECT_TRUE(bios.screen.blank());
}

TEST_F(BiosTest, KeysArriveAtTheirTime) {
  bios.keyboard.type(pc::keys::kDown, 100s);
  bios.keyboard.type("Y");
  EXPECT_TRUE(key_waits());
  EXPECT_EQ(read_key(), 0x1559);
  EXPECT_FALSE(key_waits());
  EXPECT_EQ(read_key(), 0x5000);
  EXPECT_GE(elapsed(), 100s);
}

TEST_F(BiosTest, NoQuestionWaitsForEverWhereNobodyCanType) {
  while (!key_waits()) idle();
  EXPECT_GE(elapsed(), pc::Keyboard::kPatience);
  EXPECT_EQ(read_key(), 0x1C0D);

  int answers = 0;
  while (!bios.keyboard.broken() && answers < 1000) answers += read_key() == 0x1C0D;
  EXPECT_GT(answers, 1);
  EXPECT_TRUE(bios.keyboard.broken());
}

TEST_F(BiosTest, CtrlBreakIsCtrlCUnlessItsVectorIsTaken) {
  std::string seen;
  board.install(vectors::kCtrlC, [&seen](Registers&) { seen += "23 "; });
  bios.keyboard.press(pc::BreakKey::ctrl_break);
  idle();
  board.install(vectors::kCtrlBreak, [&seen](Registers&) { seen += "1B "; });
  bios.keyboard.press(pc::BreakKey::ctrl_break);
  idle();
  // Another turn would show a Ctrl-C that came late.
  idle();
  EXPECT_EQ(seen, "23 1B ");
}

TEST(Equipment, CountsTheDisketteDrives) {
  const auto diskettes = [](std::string_view letters) {
    pc::Config config;
    for (const char letter : letters) config.drives[letter].kind = pc::DriveConfig::Kind::diskette;
    pc::Board board(true);
    const pc::Bios bios(board, config);
    Registers r;
    interrupt(vectors::kEquipment, r);
    // Bit 0 says there are diskettes, bits 6 and 7 their number less one.
    return r.ax & 0xC1;
  };
  EXPECT_EQ(diskettes(""), 0x00);
  EXPECT_EQ(diskettes("A"), 0x01);
  EXPECT_EQ(diskettes("AB"), 0x41);
}

}  // namespace
