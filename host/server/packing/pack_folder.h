// Packing a folder of the host, by the packed-file service on a PC of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine/bytes.h"

namespace server {

struct PackOptions {
  std::vector<std::string> settings;  // SECTION.KEY=VALUE, for the parameter table
  u16 country = 1;                    // says which bytes of a name begin a double-byte character
};

// Packs all that `source` holds, compressed, and answers the number of files. `file` is written
// whole or not at all, and is never packed itself. Throws std::runtime_error, which names any entry
// that DOS cannot hold.
//
// There is one PC at a time, so no other may be switched on in this process.
std::size_t pack_folder(const std::filesystem::path& source, const std::filesystem::path& file,
                        const PackOptions& options = {});

}  // namespace server
