#include "folder/lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <memory>

#include "folder/metadata.h"

namespace folder {
namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kMostDirectoriesRemembered = 256;

// A directory's stamp misses a stranger's change that comes in the same instant as one of ours. So
// what was read lasts only this many times as long as the reading took: such a name shows soon,
// and reading again stays a small share of the work however large the directory is.
constexpr int kLifeInReadings = 32;

Descriptor open_without_links(const std::string& path) {
  open_how how{.flags = kDirectoryFlags, .resolve = RESOLVE_NO_SYMLINKS};
  return Descriptor(int(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
}

// Fills in the entry, if the place has a visible one under its present name.
Error examine(Place& place) {
  struct stat host {};
  place.entry.reset();
  if (fstatat(place.directory.get(), place.name.c_str(), &host, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Error::none : host_error(Error::read_fault);
  }
  if (S_ISREG(host.st_mode) || S_ISDIR(host.st_mode)) place.entry = host;
  return Error::none;
}

Error directory_error() {
  const Error error = host_error(Error::path_not_found);
  return error == Error::file_not_found ? Error::path_not_found : error;
}

}  // namespace

Result<Place> Lookup::locate(std::string_view path) {
  if (path.starts_with('\\')) path.remove_prefix(1);
  std::vector<std::string_view> names = charset_.split(path);
  const std::string_view last = names.back();
  names.pop_back();

  Result<Place> place = open_directory(names);
  if (!place) return place;
  if (!path.empty() && !charset_.is_name(last)) return Error::file_not_found;
  if (const Error error = find(*place, path.empty() ? "." : last); failed(error)) return error;
  return place;
}

Result<Place> Lookup::open_directory(std::span<const std::string_view> names) {
  Place place{.directory_path = root_};
  for (const std::string_view name : names) {
    if (!charset_.is_name(name)) return Error::path_not_found;
    place.directory_path += '/' + charset_.upper(name);
  }
  place.directory = open_without_links(place.directory_path);
  if (place.directory) return place;

  // Some name is missing or in another case, or the host is too old for that call.
  place = {Descriptor(open(root_.c_str(), kDirectoryFlags)), root_};
  if (!place.directory) return directory_error();
  for (const std::string_view name : names) {
    if (const Error error = find(place, name); failed(error)) return error;
    if (!place.is_directory()) return Error::path_not_found;
    Descriptor inner(openat(place.directory.get(), place.name.c_str(), kDirectoryFlags));
    if (!inner) return directory_error();
    place = {std::move(inner), place.path()};
  }
  return place;
}

Error Lookup::find(Place& place, std::string_view name) {
  const std::string upper = place.name = charset_.upper(name);
  if (const Error error = examine(place); failed(error) || place.entry) return error;

  const Result<const Aliases*> known = aliases(place.directory.get());
  if (!known) return known.error();
  const auto alias = (*known)->host_names.find(upper);
  if (alias == (*known)->host_names.end()) return Error::none;
  place.name = alias->second;
  const Error error = examine(place);
  if (!place.entry) place.name = upper;
  return error;
}

bool Lookup::Aliases::hold_for(const struct stat& directory) const {
  return directory.st_ctim.tv_sec == changed.tv_sec &&
         directory.st_ctim.tv_nsec == changed.tv_nsec && Clock::now() < expiry;
}

Result<const Lookup::Aliases*> Lookup::aliases(int directory) {
  struct stat host {};
  if (fstat(directory, &host) != 0) return host_error(Error::read_fault);
  if (aliases_.size() > kMostDirectoriesRemembered) aliases_.clear();
  Aliases& known = aliases_[inode_of(host)];
  if (known.hold_for(host)) return &known;

  const Clock::time_point start = Clock::now();
  Result<std::vector<std::string>> names = read_names(directory, ".");
  if (!names) return names.error();
  known = {.changed = host.st_ctim};
  for (std::string& name : *names) {
    std::string upper = charset_.upper(name);
    if (upper != name) known.host_names.emplace(std::move(upper), std::move(name));
  }
  known.expiry = start + (Clock::now() - start) * kLifeInReadings;
  return &known;
}

bool Lookup::change(const Place& place, const std::function<int()>& call) {
  struct stat host {};
  const auto known =
      fstat(place.directory.get(), &host) == 0 ? aliases_.find(inode_of(host)) : aliases_.end();
  const bool keep = known != aliases_.end() && known->second.hold_for(host) &&
                    place.name == charset_.upper(place.name);
  if (call() < 0) return false;
  if (keep && fstat(place.directory.get(), &host) == 0) {
    known->second.changed = host.st_ctim;
  } else if (known != aliases_.end()) {
    known->second.expiry = {};
  }
  return true;
}

Result<std::vector<std::string>> Lookup::list(const Place& directory) const {
  return read_names(directory.directory.get(), directory.name.c_str());
}

Result<std::vector<std::string>> Lookup::read_names(int at, const char* name) const {
  const int descriptor = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return directory_error();
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(fdopendir(descriptor), closedir);
  if (!stream) {
    close(descriptor);
    return Error::not_enough_memory;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(stream.get())) {
    if (charset_.is_name(entry->d_name)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) return host_error(Error::read_fault);
  return names;
}

}  // namespace folder
