// The install program of one entry, and the result word through which it talks to the agent.
//
// The INSTALL section of the entry's packed file names the program. The server starts the word at
// FF00h to have it run; the program replaces it with what it reports, or with its exit code.
#pragma once

#include "install/steps.h"

namespace install {

struct ResultWord {
  u16 value;

  // FFxxh: the program is to run, in phase xx.
  constexpr bool is_due() const { return machine::high(value) == 0xFF; }
  // FExxh: it has finished, with the warning xx, and the machine is or was to be restarted.
  constexpr bool is_finished() const { return machine::high(value) == 0xFE; }
  // Of a word that the program has just reported.
  constexpr bool asks_for_restart() const { return is_due() || is_finished(); }
  constexpr bool is_warning() const { return value == 4 || value == 8 || value == 18; }
  constexpr bool is_failure() const {
    const bool means_nothing = value == 0 || (value >= 0xFC00 && value <= 0xFD00);
    return !means_nothing && !is_warning() && !asks_for_restart();
  }
  constexpr u8 detail() const { return machine::low(value); }
};

// What the entries so far have asked of the step.
struct Phase {
  bool restart_wanted = false;
  bool ended = false;  // no further program is to run before that restart
};

// Brings entry `index` as far as it can go in this run, and reports any failure. It does not return
// when the program has to be handed over.
Pair run_entry_program(Anchor& anchor, std::size_t index, Phase& phase);

// Writes the state area to the request file. `entry` is the one that a failure's record names.
Pair write_state(Anchor& anchor, const Entry* entry);

}  // namespace install
