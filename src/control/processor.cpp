#include "control/processor.h"

#include <algorithm>

#include "control/requester.h"

namespace control {
using namespace platform;
namespace {

const State* current_state(const Processor& processor, const Anchor& anchor) {
  const auto row = std::find_if(processor.states.begin(), processor.states.end(),
                                [&](const State& s) { return s.state == anchor.state().state; });
  return row == processor.states.end() ? nullptr : &*row;
}

// Applies the row for a step's answer, and gives the state that comes next.
u16 transit(const Processor& processor, Anchor& anchor, const State& from, Pair answer) {
  bool answer_known = false;
  for (const Transition& row : processor.transitions) {
    if (row.state != from.state || row.answer != answer) continue;
    answer_known = true;
    if (row.condition != nullptr && !row.condition(*anchor.header)) continue;
    if (row.effect != nullptr) row.effect(anchor);
    return row.next;
  }
  // With a known answer it is not the step that is at fault, but a field of the request.
  const std::string_view culprit = answer_known ? processor.name : from.label;
  report(processor, anchor, {Surprise::Kind::answer, culprit, answer});
  return kAbort;
}

Pair walk(const Processor& processor, Anchor& anchor) {
  for (anchor.resuming = true;; anchor.resuming = false) {
    const State& state = *current_state(processor, anchor);
    const Pair answer = state.step != nullptr ? state.step(anchor) : kOk;
    const u16 next = transit(processor, anchor, state, answer);
    if (next == kFinish) return anchor.state().failed ? kFailed : kOk;
    if (next == kPostpone) return kPostponed;
    if (next == kAbort) return kSevere;

    anchor.state().state = next;
    if (state.step == nullptr) continue;
    const Pair written = processor.write_back(anchor);
    if (written == kPostponed) return kPostponed;
    if (written != kOk && !(written == kFailed && anchor.state().failed)) return kSevere;
  }
}

// `readiness` is what came of the checks before the attach.
Pair walk_attached(const Processor& processor, Anchor& anchor, Pair readiness) {
  const Pair attached = QXLCCCAS(anchor, kFileServer);
  if (attached == kFailed) return kPostponed;
  if (attached == kSevere) return kSevere;
  if (attached != kOk) {
    return report(processor, anchor, {Surprise::Kind::attach, "QXLCCCAS", attached});
  }

  Pair result = readiness;
  if (result == kOk && processor.remap != nullptr) result = processor.remap(anchor);
  if (result == kOk) result = walk(processor, anchor);

  const Pair detached = QXLCCCDS(anchor, anchor.config->fileserv_drive, kFileServer);
  if (detached == kOk) return result;
  if (detached == kSevere) return kSevere;
  return report(processor, anchor, {Surprise::Kind::detach, "QXLCCCDS", detached});
}

std::string_view action_of(const Processor& processor, Surprise::Kind kind) {
  switch (kind) {
    case Surprise::Kind::state: return processor.bad_state_action;
    case Surprise::Kind::answer: return processor.bad_answer_action;
    case Surprise::Kind::attach: return "ATTACH_SERVER";
    case Surprise::Kind::detach: return "DETACH_SERVER";
    case Surprise::Kind::remap: return "REMAP FILE";
  }
  return {};
}

}  // namespace

void fail(Anchor& anchor) { anchor.state().failed = true; }

void fail_severely(Anchor& anchor) {
  anchor.state().failed = true;
  anchor.state().failed_severely = true;
}

Pair run(const Processor& processor, Anchor& anchor) {
  anchor.enter(processor.name);
  Pair readiness = processor.begin != nullptr ? processor.begin(anchor) : kOk;
  if (readiness == kPostponed) return kPostponed;
  if (current_state(processor, anchor) == nullptr) {
    readiness = report(processor, anchor, {Surprise::Kind::state, processor.name});
  }

  const bool attaches = processor.attach == Processor::Attach::in_any_state ||
                        (processor.attach != Processor::Attach::never && readiness == kOk);
  if (attaches) return walk_attached(processor, anchor, readiness);
  return readiness == kOk ? walk(processor, anchor) : readiness;
}

Pair report(const Processor& processor, Anchor& anchor, const Surprise& surprise) {
  post(Message::unexpected_error);
  processor.record(anchor, surprise, action_of(processor, surprise.kind));
  return kSevere;
}

}  // namespace control
