// What a server shares: three folders for everyone, and under REQREPLY one for each workstation.
// Any number of threads may use it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "folder/folder.h"

namespace server {

namespace fs = std::filesystem;
using machine::Error;

// Makes the folders of a server that are missing. Throws std::filesystem::filesystem_error, and
// std::runtime_error for one that is there in another case.
void make_resources(const fs::path& directory);

// Where a workstation finds its requests and leaves its replies and logs; made when missing.
// Empty when the name is no workstation's, or anything but a plain folder stands in its place.
fs::path workstation_folder(const fs::path& directory, std::string_view workstation);

class Resources {
 public:
  // With a `disk_size`, each resource is full when it holds that many bytes.
  explicit Resources(fs::path directory, std::optional<u64> disk_size = {}, u16 country = 1);

  // 3 when there is no resource of that name, 65 when its folder cannot be used.
  folder::Result<std::shared_ptr<folder::Folder>> open(std::string_view resource,
                                                       std::string_view workstation);

 private:
  const fs::path directory_;
  const std::optional<u64> disk_size_;
  const folder::Charset charset_;

  std::mutex mutex_;
  // All who use a folder at one time must share one object, for that enforces the sharing modes.
  std::map<fs::path, std::weak_ptr<folder::Folder>> in_use_;
};

}  // namespace server
