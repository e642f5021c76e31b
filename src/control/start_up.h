// The two modules that frame a run of an agent.
#pragma once

#include "control/anchor.h"

namespace control {

// Gives the anchor the configuration record and a buffer for request headers, and catches the break
// keys. Answers kOk or, having reported why, kSevere.
Pair QXLCCPMI(Anchor& anchor);

// When the run's result is kSevere, gives the request in hand its ERR name, so that it does not
// hold up those behind it. Then releases the buffer.
void QXLCCPMT(Anchor& anchor);

// Renames a file that is closed, replacing any earlier file of the ERR name. An empty path or a
// missing file changes nothing, and no failure is reported.
void RenameToErr(std::string_view path);

}  // namespace control
