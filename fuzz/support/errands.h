// Things to do on a server's drive. Between them they raise every call that the redirector serves.
#pragma once

#include <span>

#include "machine/bytes.h"

namespace fuzz {

// `size` is how much to move, for those that read or write. Each makes sure that its buffers are
// not overrun, and writes on the workstation only under the rig's target.
using Errand = void (*)(u16 size);
std::span<const Errand> errands();

// Starts the redirector, attaches FILESERV as Z:, runs an errand and leaves the network.
void run_attached(Errand errand, u16 size);

}  // namespace fuzz
