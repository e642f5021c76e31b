/*
 * Answers interrupt 16h from two queues, keys and break keys, ordered by the time they fall due.
 * type() and press() fill them; read() and peek() see only keys whose time the board's clock has
 * reached, and stand in for a person when nobody can answer. Break keys go through
 * deliver_break(), which the board calls in each service round, so waiting has to go through
 * Board::idle().
 */
#include "pc/bios/keyboard.h"

#include "machine/dos.h"
#include "pc/bios/data_area.h"
#include "pc/scoped_value.h"

namespace pc {
namespace {

using namespace std::chrono_literals;
namespace vectors = machine::vectors;

// A program that looks for a key now and then is not held up. One that does little else waits.
constexpr auto kHasty = 1ms;
constexpr int kHastyPollsPerWait = 32;
// Polls that are further apart than this are not one wait.
constexpr auto kLongestPollInterval = 2s;
constexpr int kMostUnansweredReads = 100;

// In AH: the same functions for the keyboard with 101 keys.
constexpr u8 kEnhanced = 0x10;

struct KeyRow {
  u8 first_scan_code;
  std::string_view plain, shifted;
};
// clang-format off
constexpr KeyRow kKeyRows[] = {
    {1,  "\0331234567890-=\b\t", "\033!@#$%^&*()_+"},
    {16, "qwertyuiop[]\r",       "QWERTYUIOP{}\n"},
    {30, "asdfghjkl;'`",         "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./",         "|ZXCVBNM<>?"},
    {57, " ",                    " "},
};
// clang-format on

}  // namespace

Key keys::of(char character) {
  for (const KeyRow& row : kKeyRows) {
    // npos is the largest size_t, so the smaller result is the match if there is one. '!' is at
    // index 1 of the first shifted row and gets scan code 1 + 1 = 2.
    const std::size_t index = std::min(row.plain.find(character), row.shifted.find(character));
    if (index != std::string_view::npos) return {character, u8(row.first_scan_code + index)};
  }
  return {character, 0};
}

Keyboard::Keyboard(Board& board) : board_(board) {
  board.install(vectors::kKeyboard, [this](Registers& r) { serve(r); });
  // Unless a program takes it, Ctrl+Break is Ctrl+C.
  board.install(vectors::kCtrlBreak, [this](Registers&) { signal(BreakKey::ctrl_c); });
  board.attach(*this);
}

void Keyboard::type(Key key, Delay delay) { typed_.emplace(board_.clock().now() + delay, key); }

void Keyboard::type(std::string_view text, Delay delay) {
  for (const char character : text) type(keys::of(character), delay);
}

void Keyboard::press(BreakKey key, Delay delay) {
  breaks_.emplace(board_.clock().now() + delay, key);
}

void Keyboard::deliver_break() {
  // A handler that waits comes back here through service() and must not be interrupted by a second
  // break.
  if (in_break_handler_) return;
  if (!breaks_.empty() && breaks_.begin()->first <= board_.clock().now()) {
    signal(breaks_.extract(breaks_.begin()).mapped());
  }
  // The default Ctrl+Break routine signals Ctrl+C, so the loop goes round again for interrupt 23h.
  // exchange() takes and clears the key in one step, so a press from a signal handler is not lost
  // in between.
  while (pressed_ != BreakKey::none) {
    const bool ctrl_c = pressed_.exchange(BreakKey::none) == BreakKey::ctrl_c;
    broken_ = true;
    Registers r;
    {
      const ScopedValue busy(in_break_handler_, true);
      board_.interrupt(ctrl_c ? vectors::kCtrlC : vectors::kCtrlBreak, r);
    }
    if (ctrl_c && r.carry() && end_program) end_program();
  }
}

bool Keyboard::attended() { return listen() || !typed_.empty() || !breaks_.empty(); }

std::optional<Key> Keyboard::waiting() {
  listen();
  if (typed_.empty() || typed_.begin()->first > board_.clock().now()) return std::nullopt;
  return typed_.begin()->second;
}

std::optional<Key> Keyboard::peek() {
  if (const std::optional<Key> key = waiting()) return key;
  const Clock::TimePoint now = board_.clock().now();
  const auto interval = now - std::exchange(last_poll_, now);
  // read() zeroes last_poll_, so the first unanswered poll after it starts a new series.
  if (interval > kLongestPollInterval) first_poll_ = now;
  if (now - first_poll_ >= kPatience && !attended()) type(keys::kEnter);
  if (interval < kHasty && ++hasty_polls_ % kHastyPollsPerWait == 0) board_.idle();
  return std::nullopt;
}

Key Keyboard::read() {
  last_poll_ = {};
  while (!waiting()) {
    if (attended()) {
      board_.idle();
      continue;
    }
    // The 101st unanswered read in a row signals Ctrl+C, which the idle() below can deliver before
    // Enter is returned.
    if (++unanswered_reads_ > kMostUnansweredReads) {
      unanswered_reads_ = 0;
      signal(BreakKey::ctrl_c);
    }
    board_.idle();
    return keys::kEnter;
  }
  unanswered_reads_ = 0;
  // A multimap keeps equal times in insertion order, so text typed in one go stays in sequence.
  return typed_.extract(typed_.begin()).mapped();
}

void Keyboard::serve(Registers& r) {
  using Function = machine::bios::Keyboard;
  const auto answer = [&r](Key key) { r.ax = machine::word(key.scan_code, key.character); };
  switch (Function{u8(r.ah() & ~kEnhanced)}) {
    case Function::read: return answer(read());
    case Function::peek: {
      const std::optional<Key> key = peek();
      if (key) answer(*key);
      return r.set_zero(!key);
    }
    case Function::shift_state: return r.set_al(bios_data().shift_state);
  }
}

}  // namespace pc
