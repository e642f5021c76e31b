/*
 * Searches a program's environment block in place and runs the exit routines at the end.
 * find_variable answers a view into the block itself, while environment_value and program_path
 * hand out copies. The exit routines wait in one list for the whole program, which at_exit fills
 * and exit_program empties from the back.
 */
#include "platform/runtime/environment.h"

#include <vector>

#include "platform/calls/process.h"

namespace platform {
namespace {

// Bounds both scans, so that a block without an end mark cannot lead them on through memory.
constexpr std::size_t kLargestEnvironment = 32 * 1024;

std::vector<ExitRoutine> exit_routines;

}  // namespace

machine::FarPtr environment_of(u16 psp) {
  return machine::far_ptr(machine::at<machine::Psp>(machine::far_ptr(psp)).environment);
}

std::optional<machine::Bytes> find_variable(machine::FarPtr block, std::string_view name) {
  if (!block) return std::nullopt;
  for (machine::Bytes rest = machine::memory(block, kLargestEnvironment);;) {
    const std::string_view text = machine::as_text(rest);
    const std::size_t length = text.find('\0');
    // An empty string ends the list; no NUL at all means that the bound was reached.
    if (length == 0 || length == std::string_view::npos) return std::nullopt;
    // The '=' must follow at once, or PATH would match PATHEXT. Upper and lower case differ.
    if (text.starts_with(name) && text.substr(name.size()).starts_with('=')) {
      return rest.first(length).subspan(name.size() + 1);
    }
    rest = rest.subspan(length + 1);
  }
}

std::optional<std::string> environment_value(std::string_view name) {
  const auto value = find_variable(environment_of(current_psp()), name);
  if (!value) return std::nullopt;
  return std::string(machine::as_text(*value));
}

ProgramPath locate_program_path() {
  // The strings end at two NULs, even when there are none. A count of further strings follows.
  const machine::FarPtr start = environment_of(current_psp());
  const std::string_view block = machine::as_text(machine::memory(start, kLargestEnvironment));
  const std::string_view end("\0\0", 2);
  // With "A=1" as the only string, the two NULs are found at 3, so the count lies at 5 and the
  // path at 7.
  const std::size_t strings = std::min(block.find(end), block.size()) + end.size();
  const machine::FarPtr path = start + (strings + sizeof(machine::le16));
  return {path, machine::text_at(path, sizeof(machine::NameBuffer))};
}

std::string program_path() { return std::string(locate_program_path().text); }

void at_exit(ExitRoutine routine) {
  if (std::find(exit_routines.begin(), exit_routines.end(), routine) == exit_routines.end()) {
    exit_routines.push_back(routine);
  }
}

void exit_program(int code) {
  // A routine leaves the list before it runs, so a break key in the middle of it does no harm.
  while (!exit_routines.empty()) {
    const ExitRoutine routine = exit_routines.back();
    exit_routines.pop_back();
    routine();
  }
  for (;;) {
    // Only the low byte of the code is kept, so 256 ends as 0.
    machine::Registers r{.ax = function(machine::Function::exit, u8(code))};
    machine::call_dos(r);
  }
}

}  // namespace platform
