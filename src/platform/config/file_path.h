// The check of a path that the configuration names for a file of the agent's.
#pragma once

#include <string_view>

namespace platform {

// Whether the path is well formed, and names a file or a free name in a directory that exists.
bool is_usable_file_path(std::string_view path);

}  // namespace platform
