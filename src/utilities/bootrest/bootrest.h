// The boot-file restorer: it puts CONFIG.SYS and AUTOEXEC.BAT back as they were before the agent's
// lines were added.
//
// It takes them from CONFIG.USR and AUTOEXEC.USR beside the resident loader. Without an
// AUTOEXEC.USR it drops the head of AUTOEXEC.BAT, up to the line "REM LAST_LINE". A copy is deleted
// only after the boot file made from it is whole, so no failure costs both.
#pragma once

#include <string_view>

namespace utilities {

// The last of the lines that are added to AUTOEXEC.BAT for the agent.
constexpr std::string_view kLastAddedLine = "REM LAST_LINE";

// Answers the exit code: 0, 1 after a failure, or the DOS error of deleting AUTOEXEC.USR.
int bootrest();

}  // namespace utilities
