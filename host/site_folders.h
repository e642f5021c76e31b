// What the commands of skvr-server and skvr-workstation take a folder for, so that neither sets
// itself up in the other's: a server's folder holds these two, as `serve` makes them.
#pragma once

#include <filesystem>
#include <vector>

namespace host {

constexpr const char* kServerFolders[] = {"FILESERV", "REQREPLY"};

// The folder as the host finds it, and each folder above it up to the root, the innermost first.
inline std::vector<std::filesystem::path> folder_and_above(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> folders{
      std::filesystem::weakly_canonical(std::filesystem::absolute(folder))};
  while (folders.back() != folders.back().parent_path()) {
    folders.push_back(folders.back().parent_path());
  }
  return folders;
}

}  // namespace host
