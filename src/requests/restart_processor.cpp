// The restart processor. A request takes two runs: the first ends with the exit code that asks for
// the restart, and the first one after the restart reports it.
#include "control/processor.h"
#include "install/diskette_check.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::restart_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPUM";

Pair look_for_diskettes(Anchor& /*anchor*/) { return install::QXLCCCRB().pair; }

// Returns only when there will be no restart.
Pair restart(Anchor& anchor);

void refuse_restart(Anchor& anchor) {
  anchor.raise(alert::kDisketteInDrive.bare());
  fail(anchor);
  anchor.enter(kName);
  post(Message::restart_blocked);
}

// clang-format off
constexpr State<Anchor> kStates[] = {
    // state          step                label       answers
    {check_diskettes, look_for_diskettes, "QXLCCCRB", {kOk, kFailed}},
    {end_run,         restart,            kName,      {kPostponed, kSevere}},
};

constexpr Transition kTransitions[] = {
    // state          answer      condition next        effect
    {check_diskettes, kOk,        always, end_run},
    {check_diskettes, kFailed,    always, final_status, refuse_restart},

    {end_run,         kPostponed, always, kPostpone},
    {end_run,         kSevere,    always, kAbort},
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

constexpr Processor<Anchor> kRestart{
    .name = kName,
    .table = {kStates, kTransitions, {final_status, close_out, "QXLCCPSS", "QXLCCPEC"}},
    .attach = Attach::never,
    .begin = honour_cancellation,
    .write_back = {.judge = judge_request_call, .signs_blocks = true},
    .records = {"FSM STATE CHECK", "FSM STATE CHECK", record}};

Pair restart(Anchor& anchor) {
  anchor.state().state = final_status;
  const Pair written = write_back(kRestart, anchor);
  if (written == kOk) anchor.leave(ExitCode::restart);

  // The file may hold the new state all the same, and must not pass for a restart that was made.
  fail_severely(anchor);
  const Pair corrected = write_back(kRestart, anchor);
  // If we cannot tell it so, we make it true. At worst the workstation restarts twice.
  if (written == kPostponed && corrected == kPostponed) anchor.leave(ExitCode::restart);
  return corrected == kOk ? written : kSevere;
}

}  // namespace

Pair QXLCCPUM(Anchor& anchor) { return run(kRestart, anchor); }

}  // namespace requests
