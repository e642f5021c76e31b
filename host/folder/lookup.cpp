#include "folder/lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <memory>

#include "folder/folder.h"
#include "folder/metadata.h"

namespace folder {
namespace {

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kMostDirectoriesRemembered = 256;

// A directory's stamp misses a stranger's change that comes in the same instant as one of ours. So
// what was read lasts only this many times as long as the reading took: such a name shows soon,
// and reading again stays a small share of the work however large the directory is.
constexpr int kLifeInReadings = 32;

// Nothing for a system call that has failed.
std::shared_ptr<const Descriptor> shared(int descriptor) {
  return descriptor < 0 ? nullptr : std::make_shared<Descriptor>(descriptor);
}

int open_without_links(const std::string& path) {
  open_how how{.flags = kDirectoryFlags, .resolve = RESOLVE_NO_SYMLINKS};
  return int(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

// Devices, pipes and symbolic links stay out of sight.
bool is_servable(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

// Fills in the entry, if the place has a visible one under its present name.
Error examine(Place& place) {
  struct stat host {};
  place.entry.reset();
  if (fstatat(place.at(), place.name.c_str(), &host, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Error::none : host_error(Error::read_fault);
  }
  if (is_servable(host.st_mode)) place.entry = host;
  return Error::none;
}

Error directory_error() {
  const Error error = host_error(Error::path_not_found);
  return error == Error::file_not_found ? Error::path_not_found : error;
}

// The 8.3 names of the files and directories in the entry `name` of the directory open as `at`.
Result<std::vector<std::string>> servable_names(int at, const char* name, const Charset& charset) {
  const int descriptor = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return directory_error();
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(fdopendir(descriptor), closedir);
  if (!stream) {
    close(descriptor);
    return Error::not_enough_memory;
  }
  const auto servable = [&](const dirent& entry) {
    if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return true;
    struct stat host {};
    return entry.d_type == DT_UNKNOWN &&
           fstatat(descriptor, entry.d_name, &host, AT_SYMLINK_NOFOLLOW) == 0 &&
           is_servable(host.st_mode);
  };
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(stream.get())) {
    if (charset.is_name(entry->d_name) && servable(*entry)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) return host_error(Error::read_fault);
  return names;
}

}  // namespace

std::vector<std::string> spellings(const std::filesystem::path& directory, std::string_view name,
                                   Charset charset) {
  const std::string wanted = charset.upper(name);
  // The operator names the directory, and may do so by a link.
  const Descriptor opened(open(directory.c_str(), kDirectoryFlags & ~O_NOFOLLOW));
  if (!opened) return {};
  Result<std::vector<std::string>> names = servable_names(opened.get(), ".", charset);
  if (!names) return {};
  std::erase_if(*names,
                [&](const std::string& host_name) { return charset.upper(host_name) != wanted; });
  std::ranges::sort(*names);
  return std::move(*names);
}

Result<Place> Lookup::locate(std::string_view path, const Place* recent) {
  if (path.starts_with('\\')) path.remove_prefix(1);
  std::vector<std::string_view> names = charset_.split(path);
  const std::string_view last = names.back();
  names.pop_back();

  Result<Place> place = open_directory(names, recent);
  if (!place) return place;
  if (!path.empty() && !charset_.is_name(last)) return Error::file_not_found;
  if (const Error error = find(*place, path.empty() ? "." : last); failed(error)) return error;
  return place;
}

Result<Place> Lookup::open_directory(std::span<const std::string_view> names, const Place* recent) {
  Place place{.directory_path = root_};
  for (const std::string_view name : names) {
    if (!charset_.is_name(name)) return Error::path_not_found;
    (place.directory_path += '/') += charset_.upper(name);
  }
  const bool is_open = recent && recent->directory_path == place.directory_path;
  place.directory = is_open ? recent->directory : shared(open_without_links(place.directory_path));
  if (place.directory) return place;

  // Some name is missing or in another case, or the host is too old for that call.
  place = {shared(open(root_.c_str(), kDirectoryFlags)), root_};
  if (!place.directory) return directory_error();
  for (const std::string_view name : names) {
    if (const Error error = find(place, name); failed(error)) return error;
    if (!place.is_directory()) return Error::path_not_found;
    auto inner = shared(openat(place.at(), place.name.c_str(), kDirectoryFlags));
    if (!inner) return directory_error();
    place = {std::move(inner), place.path()};
  }
  return place;
}

Error Lookup::find(Place& place, std::string_view name) {
  const std::string upper = place.name = charset_.upper(name);
  if (const Error error = examine(place); failed(error) || place.entry) return error;

  const Result<const Aliases*> known = aliases(place);
  if (!known) return known.error();
  const auto alias = (*known)->host_names.find(upper);
  if (alias == (*known)->host_names.end()) return Error::none;
  place.name = alias->second.front();
  const Error error = examine(place);
  if (!place.entry) place.name = upper;
  return error;
}

bool Lookup::Aliases::hold_for(const struct stat& directory) const {
  return directory.st_ctim.tv_sec == changed.tv_sec &&
         directory.st_ctim.tv_nsec == changed.tv_nsec && Clock::now() < expiry;
}

Result<const Lookup::Aliases*> Lookup::aliases(Place& place) {
  struct stat host {};
  if (fstat(place.at(), &host) != 0) return host_error(Error::read_fault);
  if (aliases_.size() > kMostDirectoriesRemembered) aliases_.clear();
  Aliases& known = aliases_[place.checked.emplace(inode_of(host))];
  if (known.hold_for(host)) return &known;

  const Clock::time_point start = Clock::now();
  Result<std::vector<std::string>> names = servable_names(place.at(), ".", charset_);
  if (!names) return names.error();
  known = {.changed = host.st_ctim};
  std::ranges::sort(*names);
  for (std::string& name : *names) {
    std::string upper = charset_.upper(name);
    if (upper != name) known.host_names[std::move(upper)].push_back(std::move(name));
  }
  known.expiry = start + (Clock::now() - start) * kLifeInReadings;
  return &known;
}

// What we remember of a place's directory; nothing unless that still holds.
Lookup::Aliases* Lookup::held_aliases(const Place& place) {
  struct stat host {};
  if (!place.checked && fstat(place.at(), &host) != 0) return nullptr;
  const auto known = aliases_.find(place.checked.value_or(inode_of(host)));
  if (known == aliases_.end()) return nullptr;
  return place.checked || known->second.hold_for(host) ? &known->second : nullptr;
}

bool Lookup::change(const Place& place, const std::function<int()>& call) {
  Aliases* const known = held_aliases(place);
  if (call() < 0) return false;
  if (!known) return true;
  struct stat host {};
  if (place.name == charset_.upper(place.name) && fstat(place.at(), &host) == 0) {
    known->changed = host.st_ctim;
  } else {
    known->expiry = {};
  }
  return true;
}

bool Lookup::change(const Place& from, const Place& to, const std::function<int()>& call) {
  if (from.directory == to.directory && from.name == charset_.upper(from.name)) {
    return change(to, call);
  }
  return change(to, [&] { return change(from, call) ? 0 : -1; });
}

Result<std::vector<std::string>> Lookup::spellings(Place& place) {
  if (!place.entry) return std::vector<std::string>{};
  const Result<const Aliases*> known = aliases(place);
  if (!known) return known.error();
  const std::string upper = charset_.upper(place.name);
  // What is remembered leaves out the spelling in upper case, which comes before all others.
  std::vector<std::string> names;
  if (place.name == upper) names.push_back(upper);
  if (const auto others = (*known)->host_names.find(upper); others != (*known)->host_names.end()) {
    names.insert(names.end(), others->second.begin(), others->second.end());
  }
  return names;
}

Result<std::vector<std::string>> Lookup::list(const Place& directory) const {
  return servable_names(directory.at(), directory.name.c_str(), charset_);
}

}  // namespace folder
