// Packing a folder of the host, by the packed-file service on a PC of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace server {

// Packs all that `source` holds, compressed, with `settings` (SECTION.KEY=VALUE) as the parameter
// table, and answers the number of files. `file` is written whole or not at all, and is never
// packed itself. Throws std::runtime_error, which names any entry that DOS cannot hold.
//
// There is one PC at a time, so no other may be switched on in this process.
std::size_t pack_folder(const std::filesystem::path& source, const std::filesystem::path& file,
                        const std::vector<std::string>& settings = {});

}  // namespace server
