// The request manager's checkpoint file. Each call reports its own failure, and answers as those of
// control/manager_calls.h do.
#pragma once

#include "control/anchor.h"

namespace control::manager {

// Opens it, and reads the name in it: empty for none. A file that is missing, or that a power cut
// has left short, is written anew and names none.
Pair open_checkpoint(Anchor& anchor, std::string& name);

// With an empty name, clears it.
Pair write_checkpoint(Anchor& anchor, std::string_view name);

}  // namespace control::manager
