// The agent's half of running a program. It never starts one itself:
//
//   1. The agent writes the record and ends with ExitCode::handed_off.
//   2. The launcher starts the runner, which fills the outcome in and sets the variable to "5".
//   3. The next agent takes the request up, comes to the same call, and is given the outcome.
//
// Whenever the outcome is in doubt the program is handed over again. It may so run twice, but it
// is never taken to have run when it has not.
#pragma once

#include "control/anchor.h"
#include "install/hand_off/outcome.h"

namespace install {

// A record that says how the runner reaches the server. The caller adds the program.
ExtRecord new_ext_record(ExtMode mode, const platform::CUST_TBL& config);

// What the runner has left for this very job. An outcome of any other is dropped.
std::optional<ExtOutcome> claim_outcome(const control::Anchor& anchor, const ExtRecord& job);

// Answers the job's outcome, once. Without one it hands the job over and does not return, unless
// the variable is absent (kUnmappedError) or the record cannot be written (kIoFailure).
ExtResult QXLCCCSP(control::Anchor& anchor, ExtRecord job);

}  // namespace install
