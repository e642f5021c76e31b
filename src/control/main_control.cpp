#include "control/main_control.h"

#include "control/file_outcome.h"
#include "control/manager.h"
#include "control/requester.h"
#include "control/start_up.h"
#include "dbcs/library.h"
#include "platform/calls/process.h"
#include "redirector/redirector.h"

namespace control {
using namespace platform;
namespace {

constexpr std::string_view kAttachAction = "ATTACH SERVER";

// A module that answers kSevere has reported it. Any other answer that stops the run is news.
ExitCode stop(Anchor& anchor, Pair answer, Call call) {
  if (answer != kSevere) {
    set_component("QXLCCPMC");
    post(Message::unexpected_error);
    post_error(RecordCode::block,
               {Piece::module(call.module), Piece::action(call.action), image(anchor.file)});
  }
  return ExitCode::incomplete;
}

ExitCode hand_over(Pair answer) {
  if (answer == kForInstallBuild) return ExitCode::needs_insagent;
  if (answer == kForRemoveBuild) return ExitCode::needs_remagent;
  if (answer == kForExecuteBuild) return ExitCode::needs_exeagent;
  return ExitCode::done;
}

// Every pass attaches the request directory anew, at a further letter. That is what limits the
// tries of a request that is postponed again and again.
ExitCode serve(Anchor& anchor, const Build& build) {
  if (const Pair started = QXLCCCSR(anchor); started != kOk) {
    return stop(anchor, started, {"QXLCCCSR", kAttachAction});
  }
  for (;;) {
    const Pair attached = QXLCCCAS(anchor, kRequestDirectory);
    if (attached == kFailed) return ExitCode::done;
    if (attached != kOk) return stop(anchor, attached, {"QXLCCCAS", kAttachAction});

    anchor.result = QXLCCPMM(anchor, build);
    if (anchor.result == kOk) return ExitCode::done;
    if (anchor.result.primary == severity::kOtherBuild) return hand_over(anchor.result);
    if (anchor.result != kPostponed) {
      return stop(anchor, anchor.result, {"QXLCCPMM", "DISPATCH CM RQ"});
    }
    anchor.incomplete = anchor.retrying = true;
  }
}

// The letters of earlier passes go with the redirector.
void leave_network(Anchor& anchor) {
  if (anchor.config != nullptr && !anchor.config->reqreply_drive.empty()) {
    const Pair detached = QXLCCCDS(anchor, anchor.config->reqreply_drive, kRequestDirectory);
    if (detached != kOk) stop(anchor, detached, {"QXLCCCDS", kAttachAction});
  }
  redirector::IfsAtExit();
}

}  // namespace

ExitCode QXLCCPMC(const Build& build) {
  Anchor anchor;
  const ExitCode code = QXLCCPMI(anchor) == kOk ? serve(anchor, build) : ExitCode::incomplete;
  QXLCCPMT(anchor);
  leave_network(anchor);
  return anchor.incomplete ? ExitCode::incomplete : code;
}

void agent_main(const Build& build) {
  _INITDBCS();
  DosExit(u16(QXLCCPMC(build)));
}

}  // namespace control
