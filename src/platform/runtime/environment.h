// What the running program was started with, and what it wants done when it ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/machine.h"

namespace platform {

// The environment block of the program with that PSP.
machine::FarPtr environment_of(u16 psp);
// Where in a block the value of the variable with just that name lies.
std::optional<machine::Bytes> find_variable(machine::FarPtr block, std::string_view name);
// The value in the program's own environment.
std::optional<std::string> environment_value(std::string_view name);
// The full path of the program's file.
std::string program_path();
// The same where it lies, behind the environment.
struct ProgramPath {
  machine::FarPtr address;
  std::string_view text;
};
ProgramPath locate_program_path();

// DosExit runs the routines, the latest first. One that is on the list already is not added again.
using ExitRoutine = void (*)();
void at_exit(ExitRoutine routine);
// Runs the exit routines and ends the program; the screen is left alone.
[[noreturn]] void exit_program(int code);

}  // namespace platform
