/*
 * Puts a pop-up on the screen row by row. DrawPopupFrame lays down the frame, fetched or built in,
 * and ShowPopupText then splits off the prefix and wraps the rest inside it, so the frame has to
 * come first. Texts are cut at their carriage returns and line feeds, which are never written
 * themselves. In double-byte mode the box characters of a frame are exchanged before drawing.
 */
#include "platform/report/popup_screen.h"

#include <algorithm>

#include "dbcs/text.h"
#include "platform/report/message_file.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using dbcs::npos;

constexpr u8 kClearColours = 0x0F;
constexpr ScreenPosition kNumberPosition{0, 4};
constexpr u16 kFirstTextRow = 2;

struct TextArea {
  u16 column;
  std::size_t width;
};
// Covers columns 3 to 77, clear of the borders in columns 0 and 79.
constexpr TextArea kPopupArea{.column = 3, .width = 75};
constexpr TextArea kHelpArea{.column = 2, .width = 80};

// Where the upper half of the code page holds lead bytes, control codes draw the boxes.
constexpr std::string_view kBoxCharacters = "\xC9\xCD\xBB\xBA\xCC\xB9\xC8\xBC";
// Matches kBoxCharacters position by position, so both must keep the same order and length.
constexpr std::string_view kDoubleByteBoxCharacters = "\x01\x06\x02\x05\x19\x17\x03\x04";

void translate_boxes(std::string& frame) {
  for (char& character : frame) {
    const std::size_t box = kBoxCharacters.find(character);
    if (box != npos) character = kDoubleByteBoxCharacters[box];
  }
}

// Sixteen rows, each with a line feed in front, because DrawPopupFrame finds a row by the line
// feed before it.
std::string built_in_frame() {
  const auto rule = [](std::size_t length) { return std::string(length, '\xCD'); };
  const auto inside = [](const std::string& text) {
    return "\n\xBA" + padded(text, kScreenColumns - 2) + "\xBA";
  };
  const std::string empty = inside("");

  // 25 + 26 + 27 characters make 78, and the two corners fill the 80 columns. A change to the
  // title has to be made up in the rules.
  std::string frame = "\n\xC9" + rule(25) + " Skelvorantis Information " + rule(27) + "\xBB";
  for (int row = 1; row <= 9; ++row) frame += empty;
  frame += "\n\xCC" + rule(9) + "< If press Enter this Pop-Up immediately will disappear >" +
           rule(12) + "\xB9";
  frame += empty + inside(std::string(35, ' ') + "Enter") + empty + empty;
  return frame + "\n\xC8" + rule(kScreenColumns - 2) + "\xBC";
}

// The length of the first line of a text that is longer than `width`.
std::size_t line_length(std::string_view text, std::size_t width) {
  const std::size_t gap = text.find_last_of(" \r", width);
  return gap == npos ? width : std::min(gap, text.find('\r'));
}

void WrapPopupText(std::string_view text, PopupKind kind) {
  const auto [column, width] = kind == PopupKind::help ? kHelpArea : kPopupArea;
  // Text that is left when the screen has no more rows is dropped.
  for (u16 row = kFirstTextRow; row < kScreenRows && !text.empty(); ++row) {
    const std::size_t length =
        text.size() > width ? line_length(text, width) : std::min(text.find('\r'), text.size());
    VioWrtCharStrAtt(text.substr(0, length), {row, column}, kPopupColours);
    text.remove_prefix(length);
    // Removes a single break, one blank or a line end, so two line ends in a row leave an empty
    // row between them.
    if (text.starts_with(' ') || text.starts_with('\r')) text.remove_prefix(1);
    if (text.starts_with('\n')) text.remove_prefix(1);
  }
}

}  // namespace

std::string in_country_boxes(std::string text) {
  // Bytes with these values can be parts of characters in ordinary double-byte text, so only a
  // text that begins with the corner is changed.
  if (dbcs::double_byte_mode() && text.starts_with(kBoxCharacters[0])) translate_boxes(text);
  return text;
}

void ClearPopupScreen() {
  VioScrollUp({}, kWholeScreen, kClearColours);
  VioSetCurType(Cursor::hidden);
}

void DrawPopupFrame(Message frame, u16 rows, std::string_view message_file) {
  // Each row has its line end, and before the first stand one character and another line end.
  constexpr std::size_t kLineEndSize = 2;
  // For 16 rows this is 3 + 16 * 82 = 1315 bytes.
  const std::size_t size = 1 + kLineEndSize + rows * (kScreenColumns + kLineEndSize);
  const Result<std::string> fetched = DosGetMessage(message_file, frame, size);
  std::string text = fetched ? in_country_boxes(*fetched) : built_in_frame();
  // The built-in frame begins with a line feed and not with the corner, so in_country_boxes would
  // leave it alone.
  if (dbcs::double_byte_mode() && !fetched) translate_boxes(text);

  // Each line follows a line feed.
  std::size_t start = 0;
  for (u16 row = 0; row < rows; ++row) {
    start = text.find('\n', start);
    // Ends early when the frame has fewer rows than asked for, or nothing after its last line
    // feed.
    if (start == npos || ++start == text.size()) return;
    VioWrtCharStrAtt(std::string_view(text).substr(start, kScreenColumns), {row, 0}, kPopupColours);
  }
}

bool ShowPopupText(std::string_view text, PopupKind kind) {
  if (kind != PopupKind::plain) {
    const std::size_t colon = dbcs::find(text, ':');
    if (colon == npos) return false;
    // Neither the type letter before the colon nor the blank after it is shown.
    VioWrtCharStrAtt(text.substr(0, colon == 0 ? 0 : colon - 1), kNumberPosition, kPopupColours);
    text.remove_prefix(std::min(colon + 2, text.size()));
  }
  WrapPopupText(text, kind);
  return true;
}

std::string GetPopupLine(Message line, std::size_t size, std::string_view message_file) {
  const std::string text = DosGetMessage(message_file, line, size).value_or("");
  return text.substr(0, text.find('\r'));
}

u16 centred_column(std::string_view line) {
  // Reckoned in int so that a line wider than the screen gives column 0 instead of wrapping round:
  // 82 characters come to -2.
  return u16(std::max(0, (int{kScreenColumns} - int(line.size())) / 2 - 1));
}

}  // namespace platform
