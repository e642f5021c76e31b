// A PC with the host's console, in a process of its own on a pseudo-terminal.
#include <gmock/gmock.h>
#include <pty.h>
#include <sys/wait.h>
#include <utmp.h>

#include "pc/exec/dos_calls.h"
#include "support/workstation.h"

namespace {

using namespace machine;
using testing::EndsWith;
using testing::HasSubstr;

u16 raise_interrupt(u8 vector, Registers r) {
  interrupt(vector, r);
  return r.ax;
}

void draw(u8 column, char character, u8 attribute) {
  raise_interrupt(vectors::kVideo, {.ax = 0x0200, .dx = column});
  raise_interrupt(vectors::kVideo, {.ax = word(9, character), .bx = attribute, .cx = 1});
}

// Shows something, and answers the scan code of the key that it then gets.
int ask() {
  draw(0, '\xC9', 0x1F);
  draw(1, '\x06', 0x7F);
  return high(raise_interrupt(vectors::kKeyboard, {}));
}

// Runs a PC in a forked child with the pseudo-terminal as its console, while the test, as the
// parent, types keys and gathers the output in shown. A test calls start, then await and type as
// needed, and finish last.
class TerminalTest : public testing::Test {
 protected:
  TerminalTest() {
    openpty(&keyboard_side_, &program_side_, nullptr, nullptr, nullptr);
    found_ = modes();
  }
  ~TerminalTest() override {
    close(keyboard_side_);
    close(program_side_);
  }

  void start(const std::function<int()>& main) {
    process_ = fork();
    if (process_ != 0) return;
    // Only the child gets here. login_tty makes the program side its controlling terminal and
    // standard handles, and _exit below keeps it from going on with the test.
    login_tty(program_side_);
    workstation_.config.host_console = true;
    workstation_.power_on();
    _exit(workstation_.run(main).exit_code);
  }

  void type(std::string_view keys) const {
    ASSERT_EQ(write(keyboard_side_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  void await(std::string_view text) {
    char buffer[4096];
    for (pollfd ready{keyboard_side_, POLLIN}; shown.find(text) == std::string::npos;) {
      ASSERT_EQ(poll(&ready, 1, 60'000), 1) << shown;
      shown.append(buffer, std::max<ssize_t>(read(keyboard_side_, buffer, sizeof buffer), 0));
    }
  }

  // The exit code, or minus the signal. The terminal must be as it was.
  int finish() {
    int status = 0;
    waitpid(process_, &status, 0);
    EXPECT_EQ(modes(), found_);
    // The mark comes behind all that the child wrote, so shown is complete once it is read. The
    // program itself must not show a $, or await would stop too early.
    EXPECT_EQ(write(program_side_, "$", 1), 1);
    await("$");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  pid_t process() const { return process_; }
  std::string shown;

 private:
  tcflag_t modes() const {
    termios settings{};
    tcgetattr(program_side_, &settings);
    return settings.c_lflag;
  }

  test::Workstation workstation_;
  int keyboard_side_ = -1;
  int program_side_ = -1;
  tcflag_t found_;
  pid_t process_ = 0;
};

// Resets the colours, shows the cursor and leaves the alternate screen.
constexpr std::string_view kLeft = "\033[0m\033[?25h\033[?1049l";

TEST_F(TerminalTest, ARunThatShowsNothingLeavesItAlone) {
  start([] {
    draw(79, ' ', 0x07);
    raise_interrupt(vectors::kVideo, {.ax = 0x0100, .cx = 0x0607});
    idle();
    // The last CR and its LF come in separate writes. With the terminal's own CR added, passing
    // both on would show two.
    pc::calls::write(1, "a\rb\r");
    pc::calls::write(1, "\n");
    return 5;
  });
  EXPECT_EQ(finish(), 5);
  EXPECT_EQ(shown, "a\rb\r\n$");  // the terminal puts a CR before each LF
}

TEST_F(TerminalTest, ShowsTheScreenAndTakesKeys) {
  start(ask);
  // Attribute 1Fh is bright white on blue, 97;44, and 7Fh is bright white on white, 97;47.
  await("\033[97;44m╔\033[97;47m═");
  // F5 comes first but must not reach ask, which answers with the first key it gets.
  type("\033[15~\033[B");
  EXPECT_EQ(finish(), pc::keys::kDown.scan_code);
  EXPECT_THAT(shown, HasSubstr("\033[?1049h"));
  EXPECT_THAT(shown, EndsWith(std::string(kLeft) + '$'));
}

TEST_F(TerminalTest, CtrlBackslashIsCtrlBreak) {
  start([] {
    vector_slot(vectors::kCtrlBreak) = entry_point([](Registers&) {
      pc::calls::write(1, "bye");
      raise_interrupt(vectors::kDos, {.ax = 0x4C1B});
    });
    return ask();
  });
  await("╔");
  type("\x1C");
  EXPECT_EQ(finish(), 0x1B);
  // The alternate screen is left before the handler's text goes out, or bye would vanish with it.
  EXPECT_THAT(shown, EndsWith(std::string(kLeft) + "bye$"));
}

TEST_F(TerminalTest, CtrlCEndsAProgramThatHasNoHandler) {
  start(ask);
  await("╔");
  type("\x03");
  EXPECT_EQ(finish(), 1);
}

TEST_F(TerminalTest, IsPutBackWhenTheProcessIsKilled) {
  start(ask);
  await("╔");
  kill(process(), SIGTERM);
  // The child must put the terminal back and still die of the signal, not exit with a code.
  EXPECT_EQ(finish(), -SIGTERM);
  EXPECT_THAT(shown, EndsWith(std::string(kLeft) + '$'));
}

}  // namespace
