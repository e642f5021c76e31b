// The search that puts the requests in order.
#pragma once

#include <string>

#include "platform/blocks/pair.h"

namespace control {

// Leaves in `name` the plain file that was written first; of equals, the one that is found first.
// Answers kOk, kNothingFound, kNetworkError or kSevere, with the search's last error.
platform::Triple QXLACCRS(std::string_view pattern, std::string& name);

}  // namespace control
