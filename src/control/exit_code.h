// What an agent's exit code asks of the launcher. No program of the system starts another.
#pragma once

#include "machine/bytes.h"

namespace control {

enum class ExitCode : u8 {
  done = 0,        // no request is left, or the server cannot be reached now
  handed_off = 1,  // start extrun if a hand-off record waits; a break key gives this code too
  needs_insagent = 210,
  needs_remagent = 211,
  needs_exeagent = 212,
  restart = 213,     // restart the workstation, then start any agent
  incomplete = 214,  // stopped, postponed or failed: start again later
};

}  // namespace control
