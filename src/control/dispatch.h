// The request manager's work on one request file.
#pragma once

#include "control/build.h"

namespace control::manager {

// Names the file at `anchor.request_path` in the checkpoint, reads it and runs its processor. kOk
// means that it is finished, well or not, and the checkpoint is clear again. Any other answer is
// the manager's own, and may leave the file open.
Pair DispatchRequest(Anchor& anchor, const Build& build, std::string_view file_name);

}  // namespace control::manager
