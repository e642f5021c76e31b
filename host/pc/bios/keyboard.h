// The keyboard, interrupt 16h, and the two break keys.
//
// Where nobody can type, no question is left open for ever. A program that waits for a key gets
// Enter: at once when it blocks, after kPatience when it polls. One that blocks again and again,
// since Enter is not what it wants, gets Ctrl+C.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "pc/board.h"

namespace pc {

struct Key {
  char character;  // 0 for an extended key
  u8 scan_code;
  bool operator==(const Key&) const = default;
};

namespace keys {
constexpr Key kEscape{'\x1B', 1};
constexpr Key kBackspace{'\b', 14};
constexpr Key kEnter{'\r', 28};
constexpr Key kUp{0, 72};
constexpr Key kLeft{0, 75};
constexpr Key kRight{0, 77};
constexpr Key kDown{0, 80};

// The key that gives a character on a US keyboard.
Key of(char character);
}  // namespace keys

enum class BreakKey { none, ctrl_c, ctrl_break };

class Keyboard : private Device {
 public:
  using Delay = std::chrono::milliseconds;
  static constexpr std::chrono::seconds kPatience{30};

  explicit Keyboard(Board& board);

  // The keys arrive when the machine's clock has moved on by `delay` from now.
  void type(Key key, Delay delay = {});
  void type(std::string_view text, Delay delay = {});
  void press(BreakKey key, Delay delay = {});
  // The same as press(), for a signal handler.
  void signal(BreakKey key) { pressed_ = key; }

  // Raises interrupt 23h or 1Bh if a break key has been pressed. Every wait does this; whoever
  // else has reached a moment at which the program may be ended does it too.
  void deliver_break();

  // The next key, which stays where it is.
  std::optional<Key> peek();
  // Waits for the next key and takes it.
  Key read();
  // Whether a key is there or may still come.
  bool attended();
  // Whether a break key has ever been delivered.
  bool broken() const { return broken_; }

  // Asked to type() what has come from outside, whenever a program wants a key. It answers whether
  // a person could be typing.
  std::function<bool()> listen = [] { return false; };
  // Ends the running program, when its handler of Ctrl+C asks for that.
  std::function<void()> end_program;

 private:
  void watch(std::vector<pollfd>&) override {}
  void service() override { deliver_break(); }
  void serve(Registers& r);
  std::optional<Key> waiting();

  Board& board_;
  std::multimap<Clock::TimePoint, Key> typed_;
  std::multimap<Clock::TimePoint, BreakKey> breaks_;
  std::atomic<BreakKey> pressed_ = BreakKey::none;
  bool in_break_handler_ = false;
  bool broken_ = false;
  Clock::TimePoint first_poll_, last_poll_;  // of the present series without an answer
  int hasty_polls_ = 0;
  int unanswered_reads_ = 0;
};

}  // namespace pc
