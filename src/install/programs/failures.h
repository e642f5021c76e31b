// How the install-program step answers and reports each failure.
//
// Every function posts the messages, the error record and the alert that the failure calls for,
// and answers the step pair.
#pragma once

#include "control/file_outcome.h"
#include "control/parameters.h"
#include "install/hand_off/outcome.h"
#include "install/steps.h"

namespace install {

constexpr std::string_view kProgramStep = "QXLCCPEI";
constexpr std::string_view kInstallSection = "INSTALL";

// What the step was doing, for the inserts and the error record.
struct Doing {
  Anchor& anchor;
  const Entry* entry = nullptr;
  control::Call call{};
  std::string_view key{};
  std::string_view program{};
  std::string_view work_dir{};
  u16 result = 0;
};

Pair table_unreadable(const Doing& doing, Triple outcome);
Pair lookup_failed(const Doing& doing, control::Lookup outcome);
Pair work_dir_refused(const Doing& doing, machine::Error error);
Pair hand_off_failed(const Doing& doing, const ExtResult& result);
Pair no_progress(const Doing& doing);
// For the failure that `doing.result` stands for.
Pair program_failed(const Doing& doing);
Pair restart_blocked(const Doing& doing, Triple outcome);
// kOk for kOk.
Pair attach_outcome(const Doing& doing, Pair outcome);
Pair detach_outcome(const Doing& doing, Pair outcome);
// For a call that has no reason to fail.
Pair unexpected_failure(const Doing& doing, u16 result);

// Not a failure: the program has finished, and `doing.result` is worth a line in the log.
void log_warning(const Doing& doing);

}  // namespace install
