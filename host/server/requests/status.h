// Says in words where requests stand.
#pragma once

#include <ostream>

#include "server/requests/queue.h"

namespace server {

// One line for each request of a workstation, or of all when none is named, and below it the alert
// and the result. `server` is a server's folder (server_folder() checks one).
void print_status(const std::filesystem::path& server, const std::string& workstation,
                  std::ostream& out);

}  // namespace server
