// The agent remover: it takes the agent off the workstation and restarts the machine.
//
// It works on the BIN directory that it was started from, and anywhere else deletes nothing. When
// the machine booted from a removable disk and a fixed one is current, that directory and the one
// above it go. Otherwise only three files do.
#pragma once

#include <string_view>

namespace utilities {

// Beside the agent's programs, what starts them: the loader runs the batch file with this copy of
// the command interpreter. These are what the remover deletes when it leaves BIN in place.
constexpr std::string_view kAgentBatchFile = "QXLSKVR2.BAT";
constexpr std::string_view kInterpreterCopy = "COMMAND.COM";

// Returns only if the BIOS does.
int agentdel();

}  // namespace utilities
