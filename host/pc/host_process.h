// Each DOS program is a host process of its own, with a PC of its own inside. What outlasts it are
// the workstation's drives and the master environment, which waits in a file for the next program.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "pc/pc.h"

namespace pc {

// What the launcher tells a process, through its host environment.
constexpr char kWorkstationVariable[] = "SKVR_WORKSTATION";  // the folder
constexpr char kProgramVariable[] = "SKVR_PROGRAM";          // the DOS path it is loaded from
constexpr char kFarewellVariable[] = "SKVR_FAREWELL";        // a descriptor for a Parting

// An exit code cannot say how a program ended: all 256 are the program's own.
enum class Farewell : char {
  none = 0,  // the process died
  exited = 'E',
  break_key = 'B',
  restart = 'R',
};

// What the process tells the launcher as it ends, in one write: also what the program could not
// tell, why a server would not take its call.
struct Parting {
  Farewell farewell;
  bool refused = false;  // and so `refused_call` holds one
  RefusedCall refused_call{};
};

// Nothing while the machine is off, and after a restart.
std::optional<Environment> saved_environment(const std::filesystem::path& workstation);
void save_environment(const std::filesystem::path& workstation, const Environment& environment);

// Switches a PC on in this process, runs `main` as its program and ends the process with it.
[[noreturn]] void be_program(const std::function<int(Pc&)>& main);

}  // namespace pc
