// refuse NUMBER ERROR PROGRAM [ARGUMENT]...
//
// Runs a program, and all that it starts, on a kernel that refuses one system call with an error,
// such as ENOSYS or EPERM: as an older kernel or a sandbox would.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "support/system_calls.h"

namespace {

constexpr int kUsage = 2;

// A number, or the name of an error as <errno.h> spells it.
int error_of(std::string_view text) {
  for (int error = 1; error < 4096; ++error) {
    const char* name = strerrorname_np(error);
    if (name != nullptr && text == name) return error;
  }
  int error = 0;
  const auto [end, fault] = std::from_chars(text.begin(), text.end(), error);
  return fault == std::errc() && end == text.end() ? error : 0;
}

}  // namespace

int main(int count, char** arguments) {
  long number = -1;
  const std::string_view given = count > 1 ? arguments[1] : "";
  std::from_chars(given.begin(), given.end(), number);
  const int error = count > 2 ? error_of(arguments[2]) : 0;
  if (count < 4 || number < 0 || error <= 0) {
    std::fputs("usage: refuse NUMBER ERROR PROGRAM [ARGUMENT]...\n", stderr);
    return kUsage;
  }
  if (!test::refuse_system_call(number, error)) {
    std::perror("refuse: the kernel takes no filter");
    return 1;
  }
  execvp(arguments[3], arguments + 3);
  std::fprintf(stderr, "refuse: cannot run %s: %s\n", arguments[3], std::strerror(errno));
  return 127;
}
