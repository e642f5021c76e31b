// The install processor and its steps.
//
// A step works on the request in the anchor, reports its own failures, and may change the state
// and alert areas in memory. It answers kOk, kPostponed (it will run again from its start, as it
// also does after a power cut), kFailed or kSevere. By then FILESERV is attached, and each entry's
// `change_file` and `packed_file` are NUL-terminated paths on this workstation's drives.
#pragma once

#include "control/anchor.h"

namespace install {

using control::Anchor;
using control::Entry;
using platform::Message;
using platform::Pair;
using platform::Triple;

// Works an install request through. Answers kOk, kFailed, kPostponed or kSevere.
Pair QXLCCPIS(Anchor& anchor);

Pair QXLCCPCC(Anchor& anchor);  // checks the target drives and their space; never postpones
Pair QXLACPB1(Anchor& anchor);  // backs up what the entries will replace
Pair QXLACPI1(Anchor& anchor);  // installs the entries
Pair QXLACPRP(Anchor& anchor);  // restores from the backups
Pair QXLACPAP(Anchor& anchor);  // discards the backups; never kFailed
Pair QXLCCPEI(Anchor& anchor);  // has the install programs run; may end the program to that end

}  // namespace install
