// Host commands, run by tests.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace test {

using Words = std::vector<std::string>;

struct Finished {
  int status;          // 128 and the signal's number for a killed process
  std::string output;  // standard output and standard error

  // So that EXPECT_EQ(finished, 0) shows the output when it fails.
  bool operator==(int expected) const { return status == expected; }
  friend std::ostream& operator<<(std::ostream& out, const Finished& finished) {
    return out << finished.status << ", having printed:\n" << finished.output;
  }
};

// A command that runs beside the test, without standard input. It is killed with the object.
class Command {
 public:
  explicit Command(const Words& words);
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Waits for the next line of output; empty at the end.
  std::string read_line();
  // Throws away what it has printed so far.
  void skip_output();
  void signal(int number) const;
  Finished wait();
  pid_t process() const { return process_; }

 private:
  pid_t process_ = 0;
  std::FILE* output_ = nullptr;
};

// The path of one of the project's executables.
std::string built(const std::string& name);

}  // namespace test
