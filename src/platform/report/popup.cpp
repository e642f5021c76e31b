/*
 * Runs a pop-up from the first drawing to the cleared screen. PopupWindow draws the frame and
 * text, lets PopupWait poll the keyboard while it counts down, and goes round again through the
 * help screen for as long as the help row is chosen. The row number is what links the two: Choices
 * keeps it, PopupWait answers it and PopupWindow compares it. Notices are the same window without
 * a message number, and so without help. A marker file, apart from all this, records that a pop-up
 * has been shown.
 */
#include "platform/report/popup.h"

#include <algorithm>

#include "platform/calls/process.h"
#include "platform/report/message_file.h"
#include "platform/report/popup_screen.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"

namespace platform {
namespace {

constexpr u16 kPopupRows = 16;
constexpr u16 kHelpRows = 24;
constexpr u16 kTopRow = 0;
// In the built-in frame this is the dividing rule, and row 12 holds the word Enter.
constexpr u16 kNoticeRow = 10;
constexpr u16 kCloseRow = 12;
constexpr u16 kHelpRow = 13;
constexpr std::size_t kLineSize = 75;
constexpr std::size_t kTopLineSize = 82;
constexpr std::size_t kNoticeSize = 256;
// Has the same lower half as kPopupColours, 0x1F, so the bar changes the background and leaves the
// letters' colour.
constexpr u8 kBarColours = 0x7F;
constexpr int kWarningStep = 50;
constexpr u32 kStepMilliseconds = 1000 / kStepsPerSecond;

namespace scan_code {
constexpr u8 kEnter = 28;
// The separate Enter key of the keypad reports E0 hexadecimal here and not 28, so both have to be
// tested.
constexpr u8 kKeypadEnter = 224;
constexpr u8 kUp = 72;
constexpr u8 kDown = 80;
}  // namespace scan_code

void write_centred(std::string_view line, u16 row) {
  VioWrtCharStrAtt(line, {row, centred_column(line)}, kPopupColours);
}

// The choice lines and the bar that highlights one of them.
class Choices {
 public:
  Choices(bool with_help, std::string_view message_file) {
    const std::string close = GetPopupLine(Message::popup_choice_close, kLineSize, message_file);
    const std::string help =
        with_help ? GetPopupLine(Message::popup_choice_help, kLineSize, message_file) : "";
    // The smaller column belongs to the longer line. Without help the other line is empty, and the
    // close line is taken.
    const std::string& longer = centred_column(help) < centred_column(close) ? help : close;
    const u16 column = centred_column(longer);
    VioWrtCharStrAtt(close, {kCloseRow, column}, kPopupColours);
    VioWrtCharStrAtt(help, {kHelpRow, column}, kPopupColours);
    // With an 11-character line the column is 33, so the bar starts at 31 and is 15 wide. If
    // neither line could be fetched, the defaults stay.
    if (!longer.empty()) {
      bar_column_ = u16(std::max(0, column - kMargin));
      bar_width_ = u16(longer.size() + 2 * kMargin);
    }
    paint(kBarColours);
  }

  u16 row() const { return row_; }
  // The old row gets its plain colours back before row_ changes, or two bars would stand on the
  // screen. Only attributes are written, so the text stays.
  void select(u16 row) {
    paint(kPopupColours);
    row_ = row;
    paint(kBarColours);
  }

 private:
  static constexpr int kMargin = 2;

  void paint(u8 colours) const { VioWrtNAttr(colours, bar_width_, {row_, bar_column_}); }

  u16 row_ = kCloseRow;
  // The word starts in column 36, and a margin of 2 on both sides of its 5 letters gives 34 and 9.
  u16 bar_column_ = 34;  // around the word that the built-in frame has
  u16 bar_width_ = 9;
};

// Answers the row that was chosen.
u16 PopupWait(const int steps, bool with_help, std::string_view message_file) {
  const auto line = [&](Message message, std::size_t size = kLineSize) {
    return GetPopupLine(message, size, message_file);
  };
  Choices choices(with_help, message_file);
  std::string ticker = with_help ? line(Message::popup_scroll_line, kTopLineSize) : "";
  if (!with_help) {
    // It stands in the frame's top border.
    VioWrtCharStrAtt(in_country_boxes(line(Message::notice_top_line, kTopLineSize)), {kTopRow, 0},
                     kPopupColours);
    write_centred(line(Message::notice_hint), kNoticeRow);
  }

  int countdown = steps;
  do {
    Key key;
    KbdCharIn(key, KeyWait::no_wait);
    if (key.status == Key::Status::none) {
      write_centred(ticker, kTopRow);
      // Moves the line on by one byte in each step. An empty one has no second position to rotate
      // to.
      if (!ticker.empty()) std::rotate(ticker.begin(), ticker.begin() + 1, ticker.end());
      DosSleep(kStepMilliseconds);
      if (countdown > 0) --countdown;
      // Tested only after a step without a key, so it holds once: the next step already has 49.
      if (with_help && steps == kWarnedCountdown && countdown == kWarningStep) {
        write_centred(line(Message::popup_closing_soon), kNoticeRow);
        DosBeep();
      }
      // In a do-while loop this goes to the test of the countdown, so a countdown that has just
      // reached 0 ends the wait.
      continue;
    }

    const u8 code = key.scan_code;
    if (code == scan_code::kEnter || code == scan_code::kKeypadEnter) return choices.row();
    if (with_help && (code == scan_code::kUp || code == scan_code::kDown)) {
      choices.select(code == scan_code::kUp ? kCloseRow : kHelpRow);
    } else {
      DosBeep();
    }
    // Stops the countdown for good, since kNoCountdown is negative: it is neither counted down nor
    // equal to 0. The test keeps later keys from writing the line again.
    if (with_help && countdown > 0) {
      countdown = kNoCountdown;
      write_centred(line(Message::popup_countdown_stopped), kNoticeRow);
    }
  } while (countdown != 0);
  return kCloseRow;
}

std::string help_text(Message message, const MessageFiles& files) {
  constexpr std::size_t kGapAfterPrefix = 2;
  Result<std::string> help = DosGetMessage(files.help, message, kMaxMessageSize);
  if (!help) return DosGetMessage(files.messages, Message::no_help, kMaxMessageSize).value_or("");
  // Two characters after the prefix become one blank, which ShowPopupText then skips. The limit
  // keeps the position within a text shorter than a prefix, where replace would throw.
  return help->replace(std::min(kMessagePrefixSize, help->size()), kGapAfterPrefix, " ");
}

// Fills the screen. A text without its prefix gives way to a notice, and false.
bool draw(std::string_view text, PopupKind kind, const MessageFiles& files) {
  const bool is_help = kind == PopupKind::help;
  ClearPopupScreen();
  DrawPopupFrame(is_help ? Message::help_frame : Message::popup_frame,
                 is_help ? kHelpRows : kPopupRows, files.messages);
  if (ShowPopupText(text, kind)) return true;
  // Calls PopupWindow from within itself, but only one level deep: without a message number the
  // text is plain, and ShowPopupText never refuses a plain text.
  PopupWindow(kNoticeCountdown,
              "(I) Cannot display the message requested. The QXL.MSG File may be corrupted.",
              kNoMessage, files);
  return false;
}

}  // namespace

void PopupWindow(int steps, std::string_view text, Message message, const MessageFiles& files) {
  const bool with_help = message != kNoMessage;
  // The order matters, as each step runs only if the one before it succeeded. A time-out answers
  // the close row and so ends the loop.
  while (draw(text, with_help ? PopupKind::message : PopupKind::plain, files) &&
         PopupWait(steps, with_help, files.messages) == kHelpRow &&
         draw(help_text(message, files), PopupKind::help, files)) {
    Key any;
    KbdCharIn(any, KeyWait::wait);
    // Whoever has read the help gets the message back without a time limit.
    steps = kNoCountdown;
  }
  ClearPopupScreen();
}

void PopupNotice(Message message, std::string_view fallback, const MessageFiles& files) {
  const std::string text =
      DosGetMessage(files.messages, message, kNoticeSize).value_or(std::string(fallback));
  // Without a message number the text is shown whole, with any prefix it has.
  PopupWindow(kNoticeCountdown, text, kNoMessage, files);
}

Marker CreateCountMarker(std::string_view path) {
  if (exists(path)) return Marker::existed;
  // If it cannot be made, the pop-up will merely be shown again.
  if (const Result<FileHandle> file = FileHandle::create(path)) {
    // Only the existence of the file is tested above, not what it holds.
    file->write(machine::as_bytes("AA"));
  }
  return Marker::created;
}

}  // namespace platform
