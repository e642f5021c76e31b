// The runner's own connection to the server.
#pragma once

#include "install/hand_off/record.h"
#include "utilities/extrun/failure.h"

namespace utilities {

// Starts the redirector and attaches the server's directories at the letters that the agent used.
// Whatever comes of it, the caller stops the redirector.
Trouble attach_server_drives(const install::ExtRecord& record);

}  // namespace utilities
