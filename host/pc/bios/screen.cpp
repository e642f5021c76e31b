/*
 * Serves interrupt 10h by working directly on the cells in video memory and on the cursor and mode
 * in the BIOS data area. Nothing is cached here, so what a program pokes into either place counts
 * at the next call. serve() picks the function; reset() and teletype() both use scroll(), one to
 * clear the screen and the other to make room at the bottom. Functions that act at the cursor get
 * their cells from from_cursor(), which keeps them within the screen.
 */
#include "pc/bios/screen.h"

#include <algorithm>

#include "machine/dos.h"
#include "pc/bios/data_area.h"

namespace pc {
namespace {

using machine::high;
using machine::low;
using machine::word;
using machine::bios::Video;

constexpr FarPtr kVideoMemory = machine::far_ptr(0xB800);
constexpr u8 kColourText = 3;
constexpr u8 kGreyOnBlack = 0x07;
constexpr u16 kUnderline = 0x0607;
constexpr u16 kHiddenCursor = 0x2000;
constexpr Position kLastCell{Screen::kRows - 1, Screen::kColumns - 1};

// The row is the high byte: 0x184F is row 24, column 79, the last cell.
Position position_in(u16 value) { return {high(value), low(value)}; }

void move_cursor(Position to) {
  bios_data().cursor_row = to.row;
  bios_data().cursor_column = to.column;
}

}  // namespace

Screen::Screen(Board& board) {
  reset();
  board.install(machine::vectors::kVideo, [this](Registers& r) { serve(r); });
}

std::span<Cell, Screen::kCells> Screen::cells() const {
  return machine::at<std::array<Cell, kCells>>(kVideoMemory);
}

std::string Screen::row(int number) const {
  std::string text;
  // The text has all 80 characters, trailing blanks and zero bytes included.
  for (int column = 0; column < kColumns; ++column) text += cell(number, column).character;
  return text;
}

bool Screen::blank() const {
  const auto all = cells();
  return std::all_of(all.begin(), all.end(),
                     [](Cell cell) { return cell.character == ' ' || cell.character == '\0'; });
}

Position Screen::cursor() const { return {bios_data().cursor_row, bios_data().cursor_column}; }
u16 Screen::cursor_shape() const { return bios_data().cursor_shape; }
bool Screen::cursor_visible() const { return !(cursor_shape() & kHiddenCursor); }

void Screen::serve(Registers& r) {
  // A count of 0 means the whole window; 25 lines are enough to blank a window of any height.
  const int lines = r.al() == 0 ? kRows : r.al();
  switch (Video{r.ah()}) {
    case Video::set_mode: return reset();
    case Video::set_cursor_shape: bios_data().cursor_shape = r.cx; return;
    case Video::set_cursor: return move_cursor(position_in(r.dx));
    case Video::cursor:
      r.cx = cursor_shape();
      r.dx = word(cursor().row, cursor().column);
      return;
    case Video::scroll_up: return scroll(position_in(r.cx), position_in(r.dx), lines, high(r.bx));
    case Video::scroll_down:
      return scroll(position_in(r.cx), position_in(r.dx), -lines, high(r.bx));
    case Video::read_cell:
      // The span holds one cell or none, so AX stays as it was when the cursor is off the screen.
      for (const Cell cell : from_cursor(1)) r.ax = word(cell.attribute, cell.character);
      return;
    case Video::write_cells:
      for (Cell& cell : from_cursor(r.cx)) cell = {char(r.al()), low(r.bx)};
      return;
    case Video::write_characters:
      for (Cell& cell : from_cursor(r.cx)) cell.character = char(r.al());
      return;
    case Video::teletype: return teletype(char(r.al()));
    case Video::mode:
      r.ax = word(kColumns, kColourText);
      r.bx = word(0, low(r.bx));
      return;
  }
}

void Screen::reset() {
  BiosData& data = bios_data();
  data.video_mode = kColourText;
  data.columns = kColumns;
  data.page_size = u16(cells().size_bytes());
  data.last_row = kRows - 1;
  data.cursor_shape = kUnderline;
  move_cursor({0, 0});
  // Scrolling by the full height leaves no source row, so each cell becomes a grey blank.
  scroll({0, 0}, kLastCell, kRows, kGreyOnBlack);
}

// Those of `count` cells that are on the screen.
std::span<Cell> Screen::from_cursor(std::size_t count) const {
  // A program can put the cursor anywhere. Row 25, column 0 gives 2000, hence an empty span; from
  // cell 1999 a count of 5 is cut to 1.
  const std::size_t first = std::min(cursor().row * kColumns + cursor().column, kCells);
  return cells().subspan(first, std::min(count, kCells - first));
}

void Screen::scroll(Position first, Position last, int lines_up, u8 attribute) {
  last = {std::min(last.row, kLastCell.row), std::min(last.column, kLastCell.column)};
  // This is a copy, because source and target rows overlap and a row may be overwritten before it
  // is read.
  const auto before = machine::at<std::array<Cell, kCells>>(kVideoMemory);
  for (int row = first.row; row <= last.row; ++row) {
    const int source = row + lines_up;
    // With rows 5 to 10 and lines_up 2, row 5 takes row 7, while rows 9 and 10 would need 11 and
    // 12 and are blanked. A negative lines_up moves the text down.
    const bool fresh = source < first.row || source > last.row;
    for (int column = first.column; column <= last.column; ++column) {
      cells()[row * kColumns + column] =
          fresh ? Cell{' ', attribute} : before[source * kColumns + column];
    }
  }
  if (on_clear && std::abs(lines_up) > last.row - first.row) on_clear();
}

void Screen::teletype(char character) {
  Position next = cursor();
  if (character == '\r') {
    next.column = 0;
  } else if (character == '\n') {
    ++next.row;
  } else if (character == '\b') {
    if (next.column > 0) --next.column;
  } else if (character != '\a') {
    // Only the character changes; the cell keeps its colours.
    for (Cell& cell : from_cursor(1)) cell.character = character;
    if (++next.column >= kColumns) next = {u8(next.row + 1), 0};
  }
  // Reached by a line feed on the last row or by a character in its last column.
  if (next.row >= kRows) {
    scroll({0, 0}, kLastCell, 1, kGreyOnBlack);
    next.row = kLastCell.row;
  }
  move_cursor(next);
}

}  // namespace pc
