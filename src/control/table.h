// The table of a processor: its states and the rows for their steps' answers.
//
// A table names the states before the final status and the close-out, which every request ends
// with and whose rows are the mechanism's (control/processor.h). It is checked when it is compiled:
// a table that could lead a run astray does not build.
#pragma once

#include <algorithm>
#include <span>

#include "control/anchor.h"

namespace control {

using platform::kFailed;
using platform::kOk;
using platform::kPostponed;
using platform::kSevere;

// In place of a next state: the run ends here, and nothing is written back.
enum : u16 {
  kFinish = 0xFFFD,    // the request file is gone
  kPostpone = 0xFFFE,  // a later run repeats the step
  kAbort = 0xFFFF,     // the file will be given its ERR name
};

// The pairs that a step answers, as its header says. Any other is a surprise, which ends the run.
class Answers {
 public:
  constexpr Answers(std::initializer_list<Pair> answers) {
    for (const Pair answer : answers) answers_[count_++] = answer;
  }
  constexpr const Pair* begin() const { return answers_; }
  constexpr const Pair* end() const { return answers_ + count_; }
  constexpr bool contain(Pair answer) const { return std::find(begin(), end(), answer) != end(); }

 private:
  Pair answers_[8]{};
  std::size_t count_ = 0;
};
// What a step answers unless its header says otherwise.
constexpr Answers kStepAnswers{kOk, kPostponed, kFailed, kSevere};

template <class Run>
struct State {
  u16 state;
  Pair (*step)(Run&);              // null: there is nothing to do, and nothing to write back
  std::string_view label;          // the step's name in error records
  Answers answers = kStepAnswers;  // a state without a step gives kOk alone, and says so
};

// When a row applies. Whether a row holds always is a flag, not a null test: the check of a
// table runs in the compiler, which cannot compare a function's address with null under every
// set of flags (the sanitizers' among them).
struct Condition {
  constexpr Condition() = default;
  constexpr Condition(bool (*test)(const RequestHeader&)) : holds(test), is_always(false) {}

  constexpr bool holds_for(const RequestHeader& header) const { return is_always || holds(header); }

  bool (*holds)(const RequestHeader&) = nullptr;
  bool is_always = true;
};
constexpr Condition always{};

// The first row for the state and the answer whose condition holds is taken.
struct Transition {
  u16 state;
  Pair answer;
  Condition condition;
  u16 next;
  void (*effect)(Anchor&) = nullptr;
};

// The effects that all tables have.
void fail(Anchor& anchor);
void fail_severely(Anchor& anchor);

// The two states with which every request ends, and what error records call their steps.
struct Ending {
  u16 final_status;
  u16 close_out;
  std::string_view final_status_label;
  std::string_view close_out_label;
};

// What can be wrong with a table, in the order of the checks. A state is one of the table's own;
// an ending is one of the ending's two states, kFinish, kPostpone or kAbort.
enum class TableFault {
  none,
  state_twice,         // two states with one number, or with an ending's
  row_for_no_state,    // a row whose state is not one of the table's own
  next_is_no_state,    // a row whose next is neither a state nor an ending
  row_for_no_answer,   // a row for an answer that its step does not give
  row_never_taken,     // a row behind one for the same state and answer that holds always
  answer_without_row,  // an answer of a step for which the table has no row
};

template <class Run>
consteval TableFault table_fault(std::span<const State<Run>> states,
                                 std::span<const Transition> transitions, const Ending& ending);

// Not constexpr, and never called: in the compiler's error, the call names the fault.
namespace fault_found {
void state_twice();
void row_for_no_state();
void next_is_no_state();
void row_for_no_answer();
void row_never_taken();
void answer_without_row();
}  // namespace fault_found

// The states before the ending, and the rows for their steps' answers. It is checked when it is
// compiled: a table with a fault ends the build in its constructor, with the fault's name.
template <class Run>
struct Table {
  consteval Table(std::span<const State<Run>> own_states,
                  std::span<const Transition> own_transitions, Ending its_ending)
      : states(own_states), transitions(own_transitions), ending(its_ending) {
    switch (table_fault<Run>(states, transitions, ending)) {
      case TableFault::none: break;
      case TableFault::state_twice: fault_found::state_twice(); break;
      case TableFault::row_for_no_state: fault_found::row_for_no_state(); break;
      case TableFault::next_is_no_state: fault_found::next_is_no_state(); break;
      case TableFault::row_for_no_answer: fault_found::row_for_no_answer(); break;
      case TableFault::row_never_taken: fault_found::row_never_taken(); break;
      case TableFault::answer_without_row: fault_found::answer_without_row(); break;
    }
  }

  std::span<const State<Run>> states;
  std::span<const Transition> transitions;
  Ending ending;
};

// ------------------------------------------------------------------------------------------------
// The check.

template <class Run>
consteval TableFault table_fault(std::span<const State<Run>> states,
                                 std::span<const Transition> transitions, const Ending& ending) {
  const auto own = [&](u16 state) -> const State<Run>* {
    for (const State<Run>& row : states) {
      if (row.state == state) return &row;
    }
    return nullptr;
  };
  const auto is_ending = [&](u16 state) {
    return state == ending.final_status || state == ending.close_out || state == kFinish ||
           state == kPostpone || state == kAbort;
  };

  if (ending.final_status == ending.close_out) return TableFault::state_twice;
  for (const State<Run>& row : states) {
    const auto same = [&](const State<Run>& other) { return other.state == row.state; };
    if (std::count_if(states.begin(), states.end(), same) > 1 || is_ending(row.state)) {
      return TableFault::state_twice;
    }
  }
  for (const Transition& row : transitions) {
    if (own(row.state) == nullptr) return TableFault::row_for_no_state;
  }
  for (const Transition& row : transitions) {
    if (own(row.next) == nullptr && !is_ending(row.next)) return TableFault::next_is_no_state;
  }
  for (const Transition& row : transitions) {
    if (!own(row.state)->answers.contain(row.answer)) return TableFault::row_for_no_answer;
  }
  for (auto row = transitions.begin(); row != transitions.end(); ++row) {
    const auto covers = [&](const Transition& earlier) {
      return earlier.state == row->state && earlier.answer == row->answer &&
             earlier.condition.is_always;
    };
    if (std::any_of(transitions.begin(), row, covers)) return TableFault::row_never_taken;
  }
  for (const State<Run>& state : states) {
    for (const Pair answer : state.answers) {
      const auto for_it = [&](const Transition& row) {
        return row.state == state.state && row.answer == answer;
      };
      if (std::none_of(transitions.begin(), transitions.end(), for_it)) {
        return TableFault::answer_without_row;
      }
    }
  }
  return TableFault::none;
}

}  // namespace control
