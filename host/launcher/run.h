// The launcher: no program of the system starts another, so this does, by their exit codes.
//
// Both functions throw std::runtime_error for a workstation that is not set up or is in use, and
// run() also for one that the agent is not on.
#pragma once

#include <ostream>

#include "launcher/process.h"

namespace launcher {

// The status after a program has crashed.
constexpr int kCrashed = 70;

// Powers the workstation on and starts programs until there is nothing more to do now, telling
// `out` of each. Answers 0 when no request is left, or when the server is out of reach at the
// start; 214 when work failed or remains, the server was lost during a run, or the agent could not
// start; 1 after a break key; and kCrashed.
int run(const std::filesystem::path& workstation, std::ostream& out,
        const Become& become = become_system_program);

// Runs one program and answers its exit code. The workstation is powered on only if it is off.
int exec(const std::filesystem::path& workstation, const std::string& dos_path,
         const std::vector<std::string>& arguments, std::ostream& out);

}  // namespace launcher
