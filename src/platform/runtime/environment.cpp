#include "platform/runtime/environment.h"

#include <vector>

#include "platform/calls/process.h"
#include "platform/runtime/file.h"

namespace platform {
namespace {

constexpr std::size_t kLargestEnvironment = 32 * 1024;

std::vector<ExitRoutine> exit_routines;

machine::FarPtr own_environment() {
  return machine::far_ptr(machine::at<machine::Psp>(machine::far_ptr(current_psp())).environment);
}

// The string at `place`, which is moved past it. An empty one ends the environment.
std::string_view take_string(machine::FarPtr& place) {
  if (place.offset >= kLargestEnvironment) return {};
  const std::string_view text = machine::text_at(place, kLargestEnvironment - place.offset);
  place = place + (text.size() + 1);
  return text;
}

}  // namespace

std::optional<std::string> environment_value(std::string_view name) {
  const std::string start = std::string(name) + '=';
  machine::FarPtr place = own_environment();
  for (auto text = take_string(place); !text.empty(); text = take_string(place)) {
    if (text.starts_with(start)) return std::string(text.substr(start.size()));
  }
  return std::nullopt;
}

ProgramPath locate_program_path() {
  // The strings end at two NULs, even when there are none. A count of further strings follows.
  const machine::FarPtr start = own_environment();
  const std::string_view block = machine::as_text(machine::memory(start, kLargestEnvironment));
  const std::string_view end("\0\0", 2);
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

void run_exit_routines() {
  while (!exit_routines.empty()) {
    const ExitRoutine routine = exit_routines.back();
    exit_routines.pop_back();
    routine();
  }
}

void exit_program(int code) {
  // The files first: some may lie on a drive that an exit routine takes away.
  File::close_all();
  run_exit_routines();
  for (;;) {
    machine::Registers r{.ax = function(machine::Function::exit, u8(code))};
    machine::call_dos(r);
  }
}

}  // namespace platform
