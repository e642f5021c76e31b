// The mechanism of the four request processors.
//
// A processor is a state machine whose state word lies in the request file. It runs one step for
// each state, looks the step's answer up in its table, and writes the new state back before it goes
// on. So whenever a run ends, by choice or by a power cut, the file names the step to run next.
//
// Every request ends with the same two steps, the final status and the close-out, and the mechanism
// owns them with their rows. A processor's table (control/table.h) holds the states before them.
//
// One run of a processor works on a `Run`: the anchor itself, or an object of the processor's own
// that lives for the run and holds the anchor as `anchor`. Steps, judges and hooks are given it.
#pragma once

#include <array>
#include <optional>

#include "control/table.h"
#include "control/write_back.h"

namespace control {

// The steps of the ending. They answer as QXLCCPUT does; a file in use is a surprise.
Pair QXLCCPSS(Anchor& anchor);  // writes the final status and leaves the END copy
Pair QXLCCPEC(Anchor& anchor);  // closes and deletes the request file
constexpr Answers kEndingAnswers{kOk, kPostponed, kSevere};

// Something that no row provides for. It ends the run with kSevere.
struct Surprise {
  enum class Kind { state, answer, attach, detach, remap };

  Kind kind;
  std::string_view module;
  Pair answer{};
};

// The error record of a surprise: its two action names that differ, and who posts it.
struct Records {
  std::string_view bad_state_action;
  std::string_view bad_answer_action;
  void (*post)(Anchor&, const Surprise&, std::string_view action);
};

// Posts the message and the error record, and answers kSevere.
Pair report(const Records& records, Anchor& anchor, const Surprise& surprise);

// When FILESERV is attached for the run.
enum class Attach { never, in_a_known_state, in_any_state };

// After every step that moves on: the state area and the alert area, and for the install the backup
// mark ahead of them.
template <class Run>
struct WriteBack {
  Pair (*judge)(Run&, Call, Triple outcome);
  bool backup_mark = false;
  bool signs_blocks = false;  // with the processor's name, ahead of the first call
};

template <class Run>
struct Processor {
  std::string_view name;
  Table<Run> table;
  Attach attach;

  // Either may be null. Each has reported the failure that it answers, which ends the run.
  Pair (*begin)(Run&) = nullptr;  // before all else
  Pair (*remap)(Run&) = nullptr;  // after the attach: turns the server's paths into ours

  WriteBack<Run> write_back;
  Records records;
};

// Runs the request in hand from the state that it is in. Answers kOk when it is finished, kFailed
// when it is finished and marked as failed (in whichever run), kPostponed or kSevere.
template <class Run>
Pair run(const Processor<Run>& processor, Run& run);

// Answers kOk, kPostponed, kFailed when the request is marked as failed and its run goes on, or
// kSevere.
template <class Run>
Pair write_back(const Processor<Run>& processor, Run& run);

// ------------------------------------------------------------------------------------------------
// What follows is the mechanism itself.

namespace mechanism {

constexpr Anchor& anchor_of(Anchor& anchor) { return anchor; }
template <class Run>
constexpr Anchor& anchor_of(Run& run) {
  return run.anchor;
}

template <class Run>
constexpr std::array<State<Run>, 2> ending_states(const Ending& ending) {
  constexpr auto final_status = [](Run& run) { return QXLCCPSS(anchor_of(run)); };
  constexpr auto close_out = [](Run& run) { return QXLCCPEC(anchor_of(run)); };
  return {{{ending.final_status, final_status, ending.final_status_label, kEndingAnswers},
           {ending.close_out, close_out, ending.close_out_label, kEndingAnswers}}};
}

// Either step may be postponed and repeated, since until the request file is gone it holds the
// whole verdict. A severe failure leaves the file for its ERR name.
// clang-format off
constexpr std::array<Transition, 6> ending_rows(const Ending& ending) {
  return {{
      // state              answer      condition next
      {ending.final_status, kOk,        always, ending.close_out},
      {ending.final_status, kPostponed, always, kPostpone},
      {ending.final_status, kSevere,    always, kAbort},

      {ending.close_out,    kOk,        always, kFinish},
      {ending.close_out,    kPostponed, always, kPostpone},
      {ending.close_out,    kSevere,    always, kAbort},
  }};
}
// clang-format on

// Empty for a state word that is not in the table.
template <class Run>
std::optional<State<Run>> find_state(const Processor<Run>& processor, u16 state) {
  const auto ending = ending_states<Run>(processor.table.ending);
  for (const auto& states : {processor.table.states, std::span<const State<Run>>(ending)}) {
    for (const State<Run>& row : states) {
      if (row.state == state) return row;
    }
  }
  return std::nullopt;
}

// Applies the row for the answer of the step of `from`, and gives the state that comes next.
template <class Run>
u16 transit(const Processor<Run>& processor, Anchor& anchor, const State<Run>& from, Pair answer) {
  const auto ending = ending_rows(processor.table.ending);
  bool answer_known = false;
  for (const auto& rows : {processor.table.transitions, std::span<const Transition>(ending)}) {
    for (const Transition& row : rows) {
      if (row.state != from.state || row.answer != answer) continue;
      answer_known = true;
      if (!row.condition.holds_for(*anchor.header)) continue;
      if (row.effect != nullptr) row.effect(anchor);
      return row.next;
    }
  }
  // With a known answer it is not the step that is at fault, but a field of the request.
  const std::string_view culprit = answer_known ? processor.name : from.label;
  report(processor.records, anchor, {Surprise::Kind::answer, culprit, answer});
  return kAbort;
}

template <class Run>
Pair walk(const Processor<Run>& processor, Run& run) {
  Anchor& anchor = anchor_of(run);
  for (anchor.resuming = true;; anchor.resuming = false) {
    // The run began in a state of the table, and the check of the table leaves no other to go to.
    const State<Run> state = *find_state(processor, anchor.state().state);
    const Pair answer = state.step != nullptr ? state.step(run) : kOk;
    const u16 next = transit(processor, anchor, state, answer);
    if (next == kFinish) return anchor.state().failed ? kFailed : kOk;
    if (next == kPostpone) return kPostponed;
    if (next == kAbort) return kSevere;

    anchor.state().state = next;
    if (state.step == nullptr) continue;
    const Pair written = write_back(processor, run);
    if (written == kPostponed || written == kSevere) return written;
  }
}

// The pieces of a write-back, with the answer settled as write_back() gives it.
Pair write_request(Anchor& anchor, bool backup_mark, const Judge& judge);
// Answers kOk when the run has FILESERV, and else what the run answers.
Pair attach(const Records& records, Anchor& anchor);
// Answers `result`, unless the detach fails.
Pair detach(const Records& records, Anchor& anchor, Pair result);

}  // namespace mechanism

template <class Run>
Pair write_back(const Processor<Run>& processor, Run& run) {
  Anchor& anchor = mechanism::anchor_of(run);
  if (processor.write_back.signs_blocks) anchor.enter(processor.name);
  const Judge judge = [&](Anchor& /*anchor*/, Call call, Triple outcome) {
    return processor.write_back.judge(run, call, outcome);
  };
  return mechanism::write_request(anchor, processor.write_back.backup_mark, judge);
}

template <class Run>
Pair run(const Processor<Run>& processor, Run& run) {
  using namespace mechanism;
  Anchor& anchor = anchor_of(run);
  anchor.enter(processor.name);
  Pair readiness = processor.begin != nullptr ? processor.begin(run) : kOk;
  if (readiness == kPostponed) return kPostponed;
  if (!find_state(processor, anchor.state().state)) {
    readiness = report(processor.records, anchor, {Surprise::Kind::state, processor.name});
  }

  const bool attaches = processor.attach == Attach::in_any_state ||
                        (processor.attach != Attach::never && readiness == kOk);
  if (!attaches) return readiness == kOk ? walk(processor, run) : readiness;

  if (const Pair attached = attach(processor.records, anchor); attached != kOk) return attached;
  Pair result = readiness;
  if (result == kOk && processor.remap != nullptr) result = processor.remap(run);
  if (result == kOk) result = walk(processor, run);
  return detach(processor.records, anchor, result);
}

}  // namespace control
