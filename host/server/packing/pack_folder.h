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

struct Packed {
  std::size_t files = 0;
  std::filesystem::path file;  // the one named, with its name in capitals, as DOS makes names
};

// Packs all that `source` holds, compressed. `file` is written whole or not at all, and is never
// packed itself; it replaces an earlier version whose name differs only in case. Its folder must
// exist. Throws std::runtime_error, which names any entry that DOS cannot hold, and the names when
// the folder holds two that DOS takes for one.
//
// There is one PC at a time, so no other may be switched on in this process.
Packed pack_folder(const std::filesystem::path& source, const std::filesystem::path& file,
                   const PackOptions& options = {});

}  // namespace server
