/*
 * Mirrors the emulated screen on the host terminal with escape sequences, and turns terminal bytes
 * and signals into keys for the BIOS keyboard. A cleared screen, a look for keys and the device's
 * service call all lead to refresh(), which either paints or gives the terminal back. paint()
 * compares the cells with its last picture and sends the rows that differ. Output written during
 * full-screen mode gathers in held_back_, and release() prints it once the ordinary screen has
 * returned.
 */
#include "pc/console/terminal.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "pc/console/glyphs.h"
#include "pc/console/tty.h"

namespace pc {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// Longer than a program pauses between two looks at the keyboard.
constexpr auto kRawLinger = 1s;

Keyboard* signalled_keyboard = nullptr;

void on_signal(int number) {
  signalled_keyboard->signal(number == SIGINT ? BreakKey::ctrl_c : BreakKey::ctrl_break);
}

// Bit 3 picks the bright foreground codes and bit 7 is ignored: 0x1F gives foreground 7, bright,
// and background 1, which maps to '4', hence ESC [97;44m.
std::string colours(u8 attribute) {
  constexpr char kAnsiOrder[] = "04261537";  // the PC has blue where the terminal has red
  const char foreground = kAnsiOrder[attribute & 7];
  const char background = kAnsiOrder[attribute >> 4 & 7];
  const bool bright = attribute & 8;
  return std::string("\033[") + (bright ? '9' : '3') + foreground + ";4" + background + 'm';
}

std::string move_to(int row, int column) {
  return "\033[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

std::string drawing(int row, std::span<const Cell> cells) {
  std::string text = move_to(row, 0);
  // No attribute equals -1, so a row starts by setting its colours and can be sent without the
  // others.
  int attribute = -1;
  for (const Cell cell : cells) {
    if (std::exchange(attribute, cell.attribute) != cell.attribute) text += colours(cell.attribute);
    text += glyph(cell.character);
  }
  return text;
}

// Takes one key off what the terminal has sent; none for a sequence that we have no key for.
std::optional<Key> take_key(std::string_view& input) {
  if (input.starts_with("\033[") || input.starts_with("\033O")) {
    // Parameters such as "1;5" lie below '@', so ESC [1;5A still ends in 'A' and counts as Up. A
    // sequence cut off by the end of the input is dropped whole.
    const auto* const last =
        std::find_if(input.begin() + 2, input.end(), [](char c) { return c >= '@'; });
    const char name = last == input.end() ? '\0' : *last;
    input.remove_prefix(std::min<std::size_t>(last - input.begin() + 1, input.size()));
    constexpr std::pair<char, Key> kNamed[] = {{'A', keys::kUp},
                                               {'B', keys::kDown},
                                               {'C', keys::kRight},
                                               {'D', keys::kLeft},
                                               {'M', keys::kEnter}};
    for (const auto& [known, key] : kNamed) {
      if (known == name) return key;
    }
    return std::nullopt;
  }
  const char character = input.front();
  input.remove_prefix(1);
  if (character == '\n') return keys::kEnter;
  return character == '\x7F' ? keys::kBackspace : keys::of(character);
}

}  // namespace

Terminal::Terminal(Board& board, Bios& bios) : bios_(bios) {
  signalled_keyboard = &bios.keyboard;
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &outer_interrupt_);
  sigaction(SIGQUIT, &action, &outer_quit_);
  // A reader of our output who has gone away is no reason to drop the work half done.
  std::signal(SIGPIPE, SIG_IGN);

  bios.keyboard.listen = [this] { return listen(); };
  bios.screen.on_clear = [this] { refresh(); };
  board.attach(*this);
}

Terminal::~Terminal() {
  release();
  sigaction(SIGINT, &outer_interrupt_, nullptr);
  sigaction(SIGQUIT, &outer_quit_, nullptr);
}

void Terminal::write(int descriptor, std::string_view text) {
  // Redirected output is not held back, and a bell sounds at once since it leaves no mark on the
  // screen.
  const bool hidden = tty::mode() == tty::Mode::full_screen && isatty(descriptor);
  if (hidden && text != "\a") {
    held_back_ += text;
  } else {
    tty::put(descriptor, text);
  }
}

void Terminal::release() {
  // The mode goes first: text put out on the alternate screen would vanish with it.
  tty::set_mode(tty::Mode::as_found);
  tty::put(STDOUT_FILENO, std::exchange(held_back_, {}));
}

// The wait is for a person, so it takes real time whatever the clock is set to.
void Terminal::watch(std::vector<pollfd>& descriptors) {
  // poll() skips a negative descriptor, so this entry reports nothing and merely makes the list
  // non-empty.
  if (tty::mode() != tty::Mode::as_found) descriptors.push_back({.fd = -1});
}

void Terminal::refresh() {
  if (!bios_.screen.blank() && tty::available()) return paint();
  // Raw keys outlast a blank screen until the deadline that listen() moves on, so a program
  // polling for keys does not switch modes each time.
  if (tty::mode() == tty::Mode::full_screen || steady_clock::now() > keys_wanted_until_) release();
}

void Terminal::paint() {
  if (tty::mode() != tty::Mode::full_screen) {
    tty::set_mode(tty::Mode::full_screen);
    // An empty picture forces all rows out, as the alternate screen cannot be relied on to show
    // the earlier one.
    painted_.clear();
  }
  const Screen& screen = bios_.screen;
  std::string text;
  // From the bottom up: on a terminal with fewer rows, those beyond it all land on its last one.
  for (int row = Screen::kRows - 1; row >= 0; --row) {
    const int first = row * Screen::kColumns;
    const auto cells = screen.cells().subspan(first, Screen::kColumns);
    if (painted_.empty() || !std::equal(cells.begin(), cells.end(), painted_.begin() + first)) {
      text += drawing(row, cells);
    }
  }
  const std::string cursor =
      screen.cursor_visible() ? move_to(screen.cursor().row, screen.cursor().column) + "\033[?25h"
                              : "\033[?25l";
  if (text.empty() && cursor == painted_cursor_) return;
  tty::put(STDOUT_FILENO, text + cursor);
  painted_.assign(screen.cells().begin(), screen.cells().end());
  painted_cursor_ = cursor;
}

bool Terminal::listen() {
  if (!tty::available()) return false;
  keys_wanted_until_ = steady_clock::now() + kRawLinger;
  refresh();
  if (tty::mode() == tty::Mode::as_found) tty::set_mode(tty::Mode::raw_keys);

  pollfd keys{STDIN_FILENO, POLLIN};
  // No key waiting still answers true; false means that there is no terminal to read from, or that
  // its input has ended or failed.
  if (poll(&keys, 1, 0) <= 0) return true;
  char buffer[256];
  const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
  if (count <= 0) return false;
  for (std::string_view input(buffer, count); !input.empty();) {
    if (const std::optional<Key> key = take_key(input)) bios_.keyboard.type(*key);
  }
  return true;
}

}  // namespace pc
