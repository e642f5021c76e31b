// The mechanism of the four request processors.
//
// A processor is a state machine whose state word lies in the request file. It runs one step for
// each state, looks the step's answer up in its table, and writes the new state back before it goes
// on. So whenever a run ends, by choice or by a power cut, the file names the step to run next.
#pragma once

#include <span>

#include "control/write_back.h"

namespace control {

struct State {
  u16 state;
  Pair (*step)(Anchor&);   // null: there is nothing to do, and nothing to write back
  std::string_view label;  // the step's name in error records
};

// In place of a next state: the run ends here, and nothing is written back.
enum : u16 {
  kFinish = 0xFFFD,    // the request file is gone
  kPostpone = 0xFFFE,  // a later run repeats the step
  kAbort = 0xFFFF,     // the file will be given its ERR name
};

// The first row for the state and the answer whose condition holds is taken.
struct Transition {
  u16 state;
  Pair answer;
  bool (*condition)(const RequestHeader&);  // null: always
  u16 next;
  void (*effect)(Anchor&) = nullptr;
};
constexpr std::nullptr_t always = nullptr;

// The effects that all tables have.
void fail(Anchor& anchor);
void fail_severely(Anchor& anchor);

// Something that no row provides for. It ends the run with kSevere.
struct Surprise {
  enum class Kind { state, answer, attach, detach, remap };

  Kind kind;
  std::string_view module;
  Pair answer{};
};

struct Processor {
  // When FILESERV is attached for the run.
  enum class Attach { never, in_a_known_state, in_any_state };

  std::string_view name;
  std::span<const State> states;
  std::span<const Transition> transitions;
  Attach attach;

  // Either may be null. Each has reported the failure that it answers, which ends the run.
  Pair (*begin)(Anchor&);  // before all else
  Pair (*remap)(Anchor&);  // after the attach: turns the server's paths into ours

  // Answers kOk, kPostponed, or kFailed if the run is to go on with the request marked as failed.
  // Anything else is severe.
  Pair (*write_back)(Anchor&);

  // The error record of a surprise: its two action names that differ, and who posts it.
  std::string_view bad_state_action;
  std::string_view bad_answer_action;
  void (*record)(Anchor&, const Surprise&, std::string_view action);
};

// Runs the request in hand from the state that it is in. Answers kOk when it is finished, kFailed
// when it is finished and marked as failed (in whichever run), kPostponed or kSevere.
Pair run(const Processor& processor, Anchor& anchor);

// Posts the message and the error record, and answers kSevere.
Pair report(const Processor& processor, Anchor& anchor, const Surprise& surprise);

}  // namespace control
