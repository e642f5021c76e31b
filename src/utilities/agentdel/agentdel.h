// The agent remover: it takes the agent off the workstation and restarts the machine.
//
// It works on the BIN directory that it was started from, and anywhere else deletes nothing. When
// the machine booted from a removable disk and a fixed one is current, that directory and the one
// above it go. Otherwise only three files do.
#pragma once

namespace utilities {

// Returns only if the BIOS does.
int agentdel();

}  // namespace utilities
