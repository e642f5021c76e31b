// The check that every name from a packed file passes before it is joined to a directory.
#pragma once

#include <string_view>

namespace pack {

// False for a path that could reach beyond the directory that it is joined to, or stand for more
// than one file: one with a ".." part, a drive or a wildcard. Both kinds of slash separate parts.
bool is_safe_name(std::string_view path);

}  // namespace pack
