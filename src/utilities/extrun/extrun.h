// The external-install runner: it runs the one program that the agent has handed over.
//
// It reads the hand-off record under SKVRBASE, attaches the server's drives as the agent had them,
// runs the program, and leaves the outcome in the record for the agent to read. It shows no
// message: whatever goes wrong is in the record too.
#pragma once

namespace utilities {

// The exit codes, which tell the launcher what kind of run this was.
constexpr int kInstallProgramDone = 0;  // also when there was no record to work from
constexpr int kRunAborted = 10;
constexpr int kExecuteProgramDone = 212;

int extrun();

}  // namespace utilities
