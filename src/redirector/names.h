// The names of the network and of files, in the forms that NETBIOS and DOS keep them.
#pragma once

#include <string_view>

#include "redirector/redirector.h"

namespace redirector {

// Of a requester, a server or a resource: ok, bad_parameter or bad_character.
Result check_name(std::string_view name);

}  // namespace redirector
