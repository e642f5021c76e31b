// The install program of one entry, and the result word through which it talks to the agent.
//
// The INSTALL section of the entry's packed file names the program. The server starts the word at
// FF00h to have it run; the program replaces it with what it reports, or with its exit code.
#pragma once

#include <algorithm>

#include "install/steps.h"

namespace install {

// The words by which an install program says why it failed. Each has a message and an alert of
// its own.
enum class ProgramResult : u16 {
  refused = 0x0800,
  lacks_file = 0x0804,
  not_allowed = 0x0808,
  lacks_resource = 0x0812,
  cannot_go_on = 0x0816,
  file_error = 0x1200,
  device_not_ready = 0x1204,
  out_of_room = 0x1208,
  called_wrongly = 0x1600,
  system_fault = 0x1604,
};

struct ResultWord {
  // High bytes of a word that has a phase in its low byte.
  static constexpr u8 kDue = 0xFF;
  static constexpr u8 kFinished = 0xFE;
  // The words that ask nothing of the step: none at all, and the server's own from FC00h to FD00h.
  static constexpr u16 kNothing = 0;
  static constexpr u16 kServersFirst = 0xFC00, kServersLast = 0xFD00;
  // The words of a program that has finished with a warning, and not in a phase.
  static constexpr u16 kWarnings[] = {4, 8, 18};

  u16 value;

  // FFxxh: the program is to run, in phase xx.
  constexpr bool is_due() const { return machine::high(value) == kDue; }
  // FExxh: it has finished, with the warning xx, and the machine is or was to be restarted.
  constexpr bool is_finished() const { return machine::high(value) == kFinished; }
  // Of a word that the program has just reported.
  constexpr bool asks_for_restart() const { return is_due() || is_finished(); }
  constexpr bool is_warning() const { return std::ranges::count(kWarnings, value) != 0; }
  constexpr bool is_failure() const {
    const bool means_nothing =
        value == kNothing || (value >= kServersFirst && value <= kServersLast);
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
