/*
 * Moves the terminal between its modes, going back to the found settings before each new one.
 * `current` tells restore() what there is to undo; the exchange there lets the undoing happen
 * once, whether set_mode(), exit or a signal handler comes first.
 */
#include "pc/console/tty.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace pc::tty {
namespace {

constexpr std::string_view kEnterScreen = "\033[?1049h";
constexpr std::string_view kLeaveScreen = "\033[0m\033[?25h\033[?1049l";
constexpr int kSignalsThatLeave[] = {SIGHUP, SIGTERM, SIGTSTP, SIGABRT,
                                     SIGBUS, SIGFPE,  SIGILL,  SIGSEGV};

std::atomic<Mode> current = Mode::as_found;
termios found;

// Safe in a signal handler.
void restore() {
  const Mode before = current.exchange(Mode::as_found);
  if (before == Mode::full_screen) put(STDOUT_FILENO, kLeaveScreen);
  if (before != Mode::as_found) tcsetattr(STDIN_FILENO, TCSANOW, &found);
}

// The handler serves once, so the signal that is raised again has its usual effect.
void restore_and_raise(int number) {
  restore();
  raise(number);
}

void guard_the_ways_out() {
  [[maybe_unused]] static const int registered = std::atexit(restore);
  for (const int number : kSignalsThatLeave) {
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    // Ignored signals stay ignored, as SIGHUP under nohup, and a handler of ours still in place is
    // kept. One used up by a stop is back at SIG_DFL and gets installed again.
    if (action.sa_handler != SIG_DFL) continue;
    action.sa_handler = restore_and_raise;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(number, &action, nullptr);
  }
}

void take_keys() {
  if (tcgetattr(STDIN_FILENO, &found) != 0) return;
  guard_the_ways_out();
  termios raw = found;
  // ISIG stays as found, so Ctrl+C can still arrive as SIGINT.
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Set before the terminal changes, so that a signal between the two lines still restores it.
  current = Mode::raw_keys;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

}  // namespace

bool available() { return isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

Mode mode() { return current; }

void set_mode(Mode mode) {
  if (mode == current) return;
  restore();
  if (mode != Mode::as_found) take_keys();
  // take_keys() leaves the mode at as_found when the settings cannot be read; the alternate screen
  // is not entered then.
  if (mode == Mode::full_screen && current == Mode::raw_keys) {
    current = mode;
    put(STDOUT_FILENO, kEnterScreen);
  }
}

void put(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(descriptor, text.data(), text.size());
    if (count >= 0) {
      text.remove_prefix(count);
    } else if (errno == EAGAIN) {
      pollfd room{descriptor, POLLOUT};
      poll(&room, 1, -1);
    } else if (errno != EINTR) {
      return;
    }
  }
}

}  // namespace pc::tty
