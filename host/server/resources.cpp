#include "server/resources.h"

#include <stdexcept>

#include "redirector/wire.h"

namespace server {
namespace {

constexpr std::string_view kRequests = "REQREPLY";
constexpr std::string_view kResources[] = {"FILESERV", "IMAGEA", "IMAGEB", kRequests};

std::string upper(std::string_view name) { return folder::Charset{}.upper(name); }

// The entry of `parent` that has this name in any case, the one that a Folder would find; a new
// folder if there is none. A parent that has gone is not made again: the server's folder may have
// been moved away with every request in it.
fs::path find_or_make(const fs::path& parent, const std::string& name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(parent / name, error))) return parent / name;
  const std::vector<std::string> found = folder::spellings(parent, name);
  if (!found.empty()) return parent / found.front();
  fs::create_directory(parent / name, error);
  return parent / name;
}

}  // namespace

void make_resources(const fs::path& directory) {
  // Ours would stand beside it, and the operator could not tell which one is served.
  for (const std::string_view name : kResources) {
    const std::vector<std::string> found = folder::spellings(directory, name);
    if (!found.empty() && found.front() != name) {
      throw std::runtime_error((directory / found.front()).string() +
                               " stands where the server keeps " + std::string(name) +
                               ": rename it " + std::string(name));
    }
  }
  for (const std::string_view name : kResources) fs::create_directories(directory / name);
}

fs::path workstation_folder(const fs::path& directory, std::string_view workstation) {
  if (!redirector::wire::is_name(workstation)) return {};
  const fs::path path = find_or_make(directory / kRequests, upper(workstation));
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error)) ? path : fs::path();
}

Resources::Resources(fs::path directory, std::optional<u64> disk_size, u16 country)
    : directory_(std::move(directory)),
      disk_size_(disk_size),
      charset_(folder::Charset::of_country(country)) {
  make_resources(directory_);
}

folder::Result<std::shared_ptr<folder::Folder>> Resources::open(std::string_view resource,
                                                                std::string_view workstation) {
  const std::string name = upper(resource);
  if (std::ranges::count(kResources, name) == 0) return Error::path_not_found;
  const fs::path path =
      name == kRequests ? workstation_folder(directory_, workstation) : directory_ / name;
  std::error_code error;
  if (!fs::is_directory(path, error)) return Error::network_access_denied;

  const std::scoped_lock lock(mutex_);
  std::erase_if(in_use_, [](const auto& entry) { return entry.second.expired(); });
  std::shared_ptr<folder::Folder> folder = in_use_[path].lock();
  if (!folder) {
    in_use_[path] = folder = std::make_shared<folder::Folder>(path, charset_, disk_size_);
  }
  return folder;
}

}  // namespace server
