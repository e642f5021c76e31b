// The restart processor. A request takes two runs: the first ends with the exit code that asks for
// the restart, and the first one after the restart reports it.
#include "control/processor.h"
#include "install/diskette_check.h"
#include "install/steps.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::restart_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPUM";

Pair write_back(Anchor& anchor) {
  anchor.enter(kName);
  const Pair written = write_areas(anchor, judge_request_call);
  return written == kOk || written == kPostponed ? written : kSevere;
}

Pair look_for_diskettes(Anchor& /*anchor*/) { return install::QXLCCCRB().pair; }

// Returns only when there will be no restart.
Pair restart(Anchor& anchor) {
  anchor.state().state = final_status;
  const Pair written = write_back(anchor);
  if (written == kOk) anchor.leave(ExitCode::restart);

  // The file may hold the new state all the same, and must not pass for a restart that was made.
  fail_severely(anchor);
  const Pair corrected = write_back(anchor);
  // If we cannot tell it so, we make it true. At worst the workstation restarts twice.
  if (written == kPostponed && corrected == kPostponed) anchor.leave(ExitCode::restart);
  return corrected == kOk ? written : kSevere;
}

void refuse_restart(Anchor& anchor) {
  anchor.raise(alert::kDisketteInDrive.bare());
  fail(anchor);
  anchor.enter(kName);
  post(Message::restart_blocked);
}

// clang-format off
constexpr State kStates[] = {
    {check_diskettes, look_for_diskettes, "QXLCCCRB"},
    {end_run,         restart,            kName},
    {final_status,    install::QXLCCPSS,  "QXLCCPSS"},
    {close_out,       install::QXLCCPEC,  "QXLCCPEC"},
};

constexpr Transition kTransitions[] = {
    // state          answer      condition next        effect
    {check_diskettes, kOk,        always, end_run},
    {check_diskettes, kFailed,    always, final_status, refuse_restart},

    {end_run,         kPostponed, always, kPostpone},
    {end_run,         kSevere,    always, kAbort},

    {final_status,    kOk,        always, close_out},
    {final_status,    kPostponed, always, kPostpone},
    {final_status,    kSevere,    always, kAbort},

    {close_out,       kOk,        always, kFinish},
    {close_out,       kPostponed, always, kPostpone},
    {close_out,       kSevere,    always, kAbort},
};
// clang-format on

Pair honour_cancellation(Anchor& anchor) {
  if (!anchor.state().cancelled) return kOk;
  fail(anchor);
  anchor.raise(alert::kCancelled.bare());
  post(Message::restart_cancelled, Insert::name_parts(anchor.header->name.whole()));
  anchor.state().state = final_status;
  return kOk;
}

void record(Anchor& anchor, const Surprise& surprise, std::string_view action) {
  anchor.enter(kName);
  post_error({.module = surprise.module, .action = action, .values = surprise.answer});
}

constexpr Processor kRestart{.name = kName,
                             .states = kStates,
                             .transitions = kTransitions,
                             .attach = Processor::Attach::never,
                             .begin = honour_cancellation,
                             .remap = nullptr,
                             .write_back = write_back,
                             .bad_state_action = "FSM STATE CHECK",
                             .bad_answer_action = "FSM STATE CHECK",
                             .record = record};

}  // namespace

Pair QXLCCPUM(Anchor& anchor) { return run(kRestart, anchor); }

}  // namespace requests
