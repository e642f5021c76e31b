// The spine of an agent: start-up, the loop over the server's requests, and termination.
#pragma once

#include "control/build.h"

namespace control {

// The whole life of an agent program.
[[noreturn]] void agent_main(const Build& build);

// All of it but the exit. A hand-off, a restart or a break key ends the program before it returns.
ExitCode QXLCCPMC(const Build& build);

}  // namespace control
