// The colour text screen, and interrupt 10h. All of its state lies where programs look for it: the
// cells at B800:0000, the mode and the cursor in the BIOS data area. There is one mode and one
// page.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "pc/board.h"

namespace pc {

struct Cell {
  char character;
  u8 attribute;
  bool operator==(const Cell&) const = default;
};

struct Position {
  u8 row;
  u8 column;
  bool operator==(const Position&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kCells = kRows * kColumns;

  explicit Screen(Board& board);

  std::span<Cell, kCells> cells() const;
  // These two take a place on the screen.
  Cell cell(int row, int column) const { return cells()[row * kColumns + column]; }
  std::string row(int number) const;
  // Whether there is nothing to read on it, whatever its colours.
  bool blank() const;

  Position cursor() const;
  // The first scan line in the high byte, the last in the low.
  u16 cursor_shape() const;
  bool cursor_visible() const;

  // Told when a program has blanked a window.
  std::function<void()> on_clear;

 private:
  void serve(Registers& r);
  void reset();
  std::span<Cell> from_cursor(std::size_t count) const;
  void scroll(Position first, Position last, int lines_up, u8 attribute);
  void teletype(char character);
};

}  // namespace pc
