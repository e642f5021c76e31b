// The remove, execute and restart processors, and their steps. See install/steps.h for what a
// processor and a step answer.
#pragma once

#include "control/anchor.h"

namespace requests {

using control::Anchor;
using control::Entry;
using platform::Message;
using platform::Pair;
using platform::Triple;

Pair QXLCCPRM(Anchor& anchor);  // remove
Pair QXLCCPZM(Anchor& anchor);  // execute
Pair QXLCCPUM(Anchor& anchor);  // restart; ends the program when the restart is due

// Of a remove request. Each entry's `packed_file` is a NUL-terminated name on the request drive.
Pair QXLACPR4(Anchor& anchor);  // undoes the entries
Pair QXLACPRB(Anchor& anchor);  // deletes their packed files; never kFailed

// Of an execute request: hands the program over, which ends this one. In the next run it puts the
// result into `program`, whose name is by then one on this workstation's drives.
Pair QXLACPZI(control::ProgramRecord& program, Anchor& anchor);

}  // namespace requests
