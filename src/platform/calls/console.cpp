/*
 * Drives the text screen and the keyboard through BIOS interrupts. The screen calls go through
 * `video`, most of them by way of a Page, which asks once for the current mode and page and then
 * serves for the whole call. Characters are written one cell at a time, and the cursor is moved by
 * hand before each.
 */
#include "platform/calls/console.h"

#include "machine/bios.h"
#include "machine/dos.h"

namespace platform {
namespace {

using machine::high;
using machine::low;
using machine::Registers;
using machine::word;
using machine::bios::Keyboard;
using machine::bios::Video;

constexpr u8 kNormalAttribute = 0x07;
constexpr u16 kExitRow = 23;

// A cursor's first and last scan line.
constexpr u16 kHiddenCursor = word(0x20, 0);
constexpr u16 kVisibleCursor = word(13, 14);
constexpr u16 kExitCursor = word(6, 7);

Registers video(Video function, Registers r = {}) {
  r.set_ah(u8(function));
  machine::interrupt(machine::vectors::kVideo, r);
  return r;
}

Registers keyboard(Keyboard function) {
  Registers r{.ax = word(u8(function), 0)};
  machine::interrupt(machine::vectors::kKeyboard, r);
  return r;
}

// Row in the high byte, column in the low one, as the BIOS takes them: row 23 and column 79 give
// 0x174F. Values above 255 lose their upper bits.
constexpr u16 packed(u16 row, u16 column) { return word(u8(row), u8(column)); }

// The page that is on the screen.
class Page {
 public:
  u16 columns() const { return mode_.ah(); }
  ScreenPosition cursor() const {
    const u16 place = video(Video::cursor, {.bx = with(0)}).dx;
    return {high(place), low(place)};
  }
  void move_to(ScreenPosition place) const {
    video(Video::set_cursor, {.bx = with(0), .dx = packed(place.row, place.column)});
  }
  // Both work at the cursor, and leave it there.
  u8 character() const { return video(Video::read_cell, {.bx = with(0)}).al(); }
  // The BIOS does not advance the cursor after this write, so a caller that writes a run must call
  // `move_to` for each cell.
  void write(u8 character, u8 attribute) const {
    video(Video::write_cells, {.ax = character, .bx = with(attribute), .cx = 1});
  }

 private:
  u16 with(u8 attribute) const { return word(high(mode_.bx), attribute); }

  // Asked once, when the Page is made. AH then holds the number of columns and BH the active page,
  // which `with` puts into each later request.
  Registers mode_ = video(Video::mode);
};

void scroll(Video direction, Window window, i16 lines, u8 attribute) {
  const u16 last_row = machine::at<u8>(machine::bios::kLastScreenRow);
  u16 count = 0;  // to the BIOS, none means all
  if (lines == kWholeScreen) {
    window = {0, 0, last_row, kScreenColumns};
  } else {
    // The window is cut before it is tested: one that starts below the last row now has its top
    // under its bottom, and nothing is scrolled.
    window.bottom = std::min(window.bottom, last_row);
    window.right = std::min<u16>(window.right, kScreenColumns - 1);
    if (window.top > window.bottom || window.left > window.right) return;
    // In a window of rows 5 to 9, a request for 20 lines becomes 5, its full height.
    count = std::min<u16>(lines, window.bottom - window.top + 1);
  }
  video(direction, {.ax = count,
                    .bx = word(attribute, 0),
                    .cx = packed(window.top, window.left),
                    .dx = packed(window.bottom, window.right)});
}

}  // namespace

void VioScrollUp(Window window, i16 lines, u8 attribute) {
  scroll(Video::scroll_up, window, lines, attribute);
}

void VioScrollDn(Window window, i16 lines, u8 attribute) {
  scroll(Video::scroll_down, window, lines, attribute);
}

ScreenPosition VioGetCurPos() { return Page().cursor(); }

void VioSetCurType(Cursor cursor) {
  video(Video::set_cursor_shape, {.cx = cursor == Cursor::hidden ? kHiddenCursor : kVisibleCursor});
}

void VioWrtCharStrAtt(std::string_view text, ScreenPosition start, u8 attribute) {
  const Page page;
  ScreenPosition place = start;
  for (const char character : text) {
    if (character == '\n') {
      place = {u16(place.row + 1), start.column};
    } else {
      page.move_to(place);
      page.write(character, attribute);
      ++place.column;
    }
  }
  page.move_to(place);
}

void VioWrtNAttr(u8 attribute, u16 count, ScreenPosition start) {
  const Page page;
  for (u16 row = start.row; row < kScreenRows; ++row) {
    for (u16 column = start.column; column < page.columns(); ++column) {
      // A count of 5 from column 78 of 80 colours columns 78 and 79 in two rows and column 78 in a
      // third. Cells that would fall below the last row are dropped.
      if (count-- == 0) return;
      page.move_to({row, column});
      // The character is read back from the same cell first, because the BIOS writes character and
      // attribute together.
      page.write(page.character(), attribute);
    }
  }
}

void tidy_screen() {
  const Page page;
  page.move_to({kExitRow, kScreenColumns - 1});
  page.write(' ', kNormalAttribute);
  // The write above leaves the cursor at the right edge, so this move has to come after it.
  page.move_to({kExitRow, 0});
  video(Video::set_cursor_shape, {.cx = kExitCursor});
}

Error KbdCharIn(Key& key, KeyWait wait) {
  if (wait != KeyWait::wait && wait != KeyWait::no_wait) return Error::invalid_wait_flag;
  key.status = Key::Status::none;
  // The read waits until a key is pressed, so a caller that will not wait needs this look first.
  // The zero flag means that no key is there, and the status stays `none`.
  if (wait == KeyWait::no_wait && keyboard(Keyboard::peek).zero()) return Error::none;
  const Registers pressed = keyboard(Keyboard::read);
  // A character of 0 marks a key without one, which the scan code identifies: F1 gives 0 and 0x3B.
  key = {.character = pressed.al(),
         .scan_code = pressed.ah(),
         .status = pressed.al() == 0 ? Key::Status::extended : Key::Status::read,
         .shift_state = keyboard(Keyboard::shift_state).al()};
  return Error::none;
}

}  // namespace platform
