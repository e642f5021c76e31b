/*
 * Makes Ctrl+C and Ctrl+Break end the program with an exit code of 1 and remembers which key it
 * was. QXLCRPG0 installs both handlers and arranges for the old Ctrl+Break vector to be restored
 * at exit, unless the block asks for critical errors only. break_key reads the state that the
 * handlers leave.
 */
#include "platform/blocks/frame.h"
#include "platform/blocks/path_block.h"
#include "platform/calls/process.h"
#include "platform/runtime/environment.h"

namespace platform {
namespace {

constexpr u16 kBreakExitCode = 1;
constexpr u16 kFailCriticalErrors = 2;

struct State {
  BreakKey key = BreakKey::none;
  machine::FarPtr previous_ctrl_break{};
} state;

[[noreturn]] void end_by(BreakKey key) {
  state.key = key;
  DosExit(kBreakExitCode);
}

void QXLCRPI4(machine::Registers&) { end_by(BreakKey::ctrl_c); }
void QXLCRPI5(machine::Registers&) { end_by(BreakKey::ctrl_break); }

// DOS puts the vector of Ctrl+C back when a program ends, but that of Ctrl+Break is the BIOS's.
void restore_ctrl_break() { set_vector(machine::vectors::kCtrlBreak, state.previous_ctrl_break); }

Triple set_up_break_keys(PathBlock& block) {
  if (block.break_action > PathBlock::BreakAction::critical_errors_only) return kBadParameter;
  Error error = DosError(kFailCriticalErrors);
  if (failed(error) || block.break_action == PathBlock::BreakAction::critical_errors_only) {
    return outcome(error);
  }

  const machine::FarPtr current = get_vector(machine::vectors::kCtrlBreak);
  // On a second call the vector already points to our own handler. Saving that one would lose the
  // previous owner's, and the exit would restore the wrong vector.
  if (current != machine::entry_point(QXLCRPI5)) state = {.previous_ctrl_break = current};
  at_exit(restore_ctrl_break);

  error = DosSetSigHandler(QXLCRPI4, Signal::ctrl_c);
  return outcome(failed(error) ? error : DosSetSigHandler(QXLCRPI5, Signal::ctrl_break));
}

}  // namespace

void QXLCRPG0(PathBlock& block) { serve(block, "QXLCRPG0", set_up_break_keys); }

BreakKey break_key() { return state.key; }

}  // namespace platform
