// From a DOS path to the host's entry, whatever the case of its names.
//
// A name is tried in upper case first, which is how we make them. Only when that fails does it
// matter whether the directory has names in another case. These are remembered, so that filling a
// directory does not read it once for each new file. Of names that differ only in case, the first
// in byte order is found: the one in upper case, if there is one. Only files and directories count
// there: a symbolic link, a pipe or a device neither hides such a name nor stands in for it.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "folder/descriptor.h"
#include "folder/names.h"
#include "folder/result.h"

namespace folder {

using Inode = std::pair<dev_t, ino_t>;
inline Inode inode_of(const struct stat& host) { return {host.st_dev, host.st_ino}; }

// Where an entry is, or would be made.
struct Place {
  std::shared_ptr<const Descriptor> directory;
  std::string directory_path;
  std::string name;  // as the host spells it; "." for the root
  std::optional<struct stat> entry;
  std::optional<Inode> checked;  // the directory, if what we remember of it was needed and holds

  int at() const { return directory->get(); }
  std::string path() const { return directory_path + '/' + name; }
  bool is_root() const { return name == "."; }
  bool is_directory() const { return entry && S_ISDIR(entry->st_mode); }
};

class Lookup {
 public:
  // `root` is absolute and free of symbolic links.
  Lookup(std::string root, Charset charset) : root_(std::move(root)), charset_(charset) {}

  // 3 when the way there is missing or malformed, 2 when the last name is malformed. A place
  // that was located a moment ago lends its directory, if that is the same.
  Result<Place> locate(std::string_view path, const Place* recent = nullptr);
  // Every 8.3 name in a directory, as the host spells it.
  Result<std::vector<std::string>> list(const Place& directory) const;
  // The host's names in the place's directory that DOS takes for its name, in byte order: the
  // first is the one that is found. None when the place has no entry.
  Result<std::vector<std::string>> spellings(Place& place);

  // Runs a system call that makes or removes the entry at a place, without our own change costing
  // us what we remember of the directory. Answers whether the call gave 0 or more.
  bool change(const Place& place, const std::function<int()>& call);
  // The same for one that takes an entry from one place to another.
  bool change(const Place& from, const Place& to, const std::function<int()>& call);

 private:
  using Clock = std::chrono::steady_clock;

  struct Aliases {
    // Those that are not in upper case, in byte order, by the name in upper case.
    std::map<std::string, std::vector<std::string>> host_names;
    timespec changed{};  // the directory's stamp that this holds for
    Clock::time_point expiry;

    bool hold_for(const struct stat& directory) const;
  };

  Result<Place> open_directory(std::span<const std::string_view> names, const Place* recent);
  Error find(Place& place, std::string_view name);
  Result<const Aliases*> aliases(Place& place);
  Aliases* held_aliases(const Place& place);

  std::string root_;
  Charset charset_;
  std::map<Inode, Aliases> aliases_;
};

}  // namespace folder
