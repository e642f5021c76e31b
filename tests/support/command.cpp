/*
 * Runs a host program in a child process and reads its output and error text through one pipe. The
 * constructor starts it, read_line and skip_output consume what it prints, and wait or the
 * destructor reaps it.
 */
#include "support/command.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <utility>

namespace test {

Command::Command(const Words& words) {
  std::vector<char*> arguments;
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0 || (process_ = fork()) < 0) {
    throw std::runtime_error("cannot start " + words[0]);
  }
  if (process_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    std::perror(arguments[0]);
    _exit(127);
  }
  // The parent's copy must go, or reading would never reach the end of the output.
  close(ends[1]);
  // Room for all that a server prints while nobody reads.
  fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
  output_ = fdopen(ends[0], "r");
}

Command::~Command() {
  // wait leaves 0 here, and kill with 0 would signal the test's own process group.
  if (process_ != 0) signal(SIGKILL), waitpid(process_, nullptr, 0);
  std::fclose(output_);
}

std::string Command::read_line() {
  std::string line;
  for (int c = 0; c != '\n' && (c = std::fgetc(output_)) != EOF;) line += char(c);
  return line;
}

void Command::skip_output() {
  int waiting = 0;
  ioctl(fileno(output_), FIONREAD, &waiting);
  while (waiting-- > 0) std::fgetc(output_);
}

void Command::signal(int number) const { kill(process_, number); }

Finished Command::wait() {
  std::string output;
  // Reading to the end before waitpid keeps a full pipe from blocking the child. A blank line
  // still holds its newline, so it does not stop the loop.
  for (std::string line; !(line = read_line()).empty();) output += line;
  int status = 0;
  waitpid(std::exchange(process_, 0), &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

std::string built(const std::string& name) { return SKVR_BUILD_DIR "/bin/" + name; }

}  // namespace test
