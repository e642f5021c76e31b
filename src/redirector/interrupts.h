// The redirector's hold on the machine: interrupt 2Fh, by which DOS hands over the calls on network
// drives, a filter on interrupt 21h, and the program's terminate address.
//
// One call is served at a time, on a private stack. Whatever arrives meanwhile, and whatever is not
// for one of our drives, goes on unchanged to the previous handler.
#pragma once

#include "machine/machine.h"

namespace redirector {

// The caller's registers while its call is served. Changes reach the caller.
struct RegisterRecord {
  machine::le16 bx, cx, dx, si, di, ds, es, bp, sp, ss, flags, ax;
  machine::le16 parameter;  // the word that the caller pushed before the interrupt

  machine::FarPtr es_di() const { return {di, es}; }
};
static_assert(sizeof(RegisterRecord) == 0x1A);

struct Hooks {
  machine::FarPtr previous_multiplex{};
  machine::FarPtr previous_dos{};
  machine::FarPtr previous_terminate{};
  machine::FarPtr stack{};  // SS:SP for the interrupts that we raise; null on the program's own
  bool busy = false;
};

void hook_interrupts();
// Puts the two vectors back, whoever has hooked them since. The terminate address stays ours.
void unhook_interrupts();

void IfsInt2FEntry(machine::Registers& registers);

}  // namespace redirector
