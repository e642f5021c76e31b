// The variables through which the agent, the runner and an install program talk.
//
// They live in the command interpreter's master environment, which outlasts every program and is
// made anew at each start of the machine. Whoever starts the agent has created them. They are only
// ever overwritten in place, so a block never grows and is never damaged.
#pragma once

#include <optional>

#include "machine/machine.h"

namespace install {

// For the runner: the agent's base directory, whose BIN directory holds the agent's programs and
// the hand-off record.
constexpr std::string_view kBaseVariable = "SKVRBASE";
constexpr std::string_view kProgramDirectory = "BIN";

constexpr std::string_view kExternalState = "EXTERNAL_INSTALL_STATE";
constexpr std::string_view kNothingRun = "0";    // the agent is to hand a program over
constexpr std::string_view kRunnerHasRun = "5";  // the agent is to read the outcome

// For the install program: which of its phases is due, as two hexadecimal digits. Whoever starts
// the agent gives it room for them.
constexpr std::string_view kRemoteState = "REMOTE_INSTALL_STATE";
constexpr std::string_view kNoPhaseYet = "00";

// The error number under which the lack of either is reported.
constexpr u16 kVariableAbsent = 0xFFFF;

machine::FarPtr FindMasterEnv();
// The copy of it that this program was given when it started.
machine::FarPtr own_environment();

// The value of the variable with just that name; it points into the block.
std::optional<std::string_view> GetVarEnv(machine::FarPtr block, std::string_view name);

// Writes `value` over the start of the variable's value. False, with nothing written, when there
// is no such variable or its value is shorter.
[[nodiscard]] bool SetVarEnv(machine::FarPtr block, std::string_view name, std::string_view value);

// What EXTERNAL_INSTALL_STATE told this program, its value read as platform::decimal_value reads
// a number: " 5" is 5, and a value that is no number counts as 0.
enum class ExternalState { absent, nothing_run, runner_has_run };
ExternalState external_state();

// Puts it back to "0", for this program and for those after it. False when either is not written.
[[nodiscard]] bool reset_external_state();

// Tells the next install program its phase, unless an outcome is waiting to be read. False when
// either variable is absent, or the phase has no room.
[[nodiscard]] bool QXLCCCSE(u8 phase);

}  // namespace install
