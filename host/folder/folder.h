// A folder of the host, seen as a DOS disk. The PC's drives and the server's resources are these.
//
// A path is relative to the folder: 8.3 names in any case between backslashes, with or without a
// backslash in front. The empty path is the folder itself. Nothing leads outside: "." and ".." are
// not names, and symbolic links are invisible, as are devices and names that are not 8.3. New
// names are made in upper case. What other processes do to the folder is seen.
//
// Of host names that DOS takes for one, the first in byte order is the one that DOS sees (see
// lookup.h). It may be read, written and replaced, but not removed or renamed, since the next of
// them would take its name: DOS would then find there a file that it has never seen.
//
// Failures are DOS's: 3 when a directory on the way is missing, 2 when the last name is, 5 for a
// read-only file (whoever the host's user is), the wrong kind of entry or the name of twins that
// would be taken away, 32 for a sharing violation, and 19, 29 or 30 when the host's disk fails.
//
// Any number of threads may use one Folder. Sharing modes and the size hold among the users of one
// object, so keep one for each host folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder/file.h"
#include "folder/names.h"

namespace folder {

class Folder;
struct Place;

struct Entry : Status {
  std::string name;  // in upper case
};

// The names that matched when a search began, in order. It holds nothing of the host's, and must
// not outlive its Folder.
class Search {
 public:
  // The next of them that still exists, as it is now; no_more_files after the last.
  Result<Entry> next();
  bool finished() const { return next_ == names_.size(); }

 private:
  friend class Folder;
  Search() = default;

  Folder* folder_ = nullptr;
  std::string directory_;
  std::vector<std::string> names_;
  std::optional<Status> only_status_;  // of a name without wildcards, taken at the beginning
  std::size_t next_ = 0;
  u8 attributes_ = 0;
};

struct Space {
  u64 total = 0;  // in bytes
  u64 free = 0;
};

// The 8.3 names of the files and directories of a host directory that DOS takes for `name`, in
// any case, in byte order: the first is the one that a Folder finds. None when the directory
// cannot be read.
std::vector<std::string> spellings(const std::filesystem::path& directory, std::string_view name,
                                   Charset charset = {});

class Folder {
 public:
  // With a `size`, the disk is full when the lengths of its files add up to that many bytes. If
  // `root` is no directory, every path answers 3.
  explicit Folder(const std::filesystem::path& root, Charset charset = {},
                  std::optional<u64> size = {});
  ~Folder();

  // `mode` is an open_mode, `action` an open_action, and `attributes` are for a file that is made
  // or replaced. 80 when the file exists and the action has no use for one, 12 for a bad mode.
  // Compatibility mode denies nothing.
  Result<File> open(std::string_view path, u8 mode, u8 action = machine::open_action::kOpenExisting,
                    u8 attributes = 0);

  Result<Status> status(std::string_view path);
  // 5 for the directory and volume-label bits on a file.
  Error set_attributes(std::string_view path, u8 attributes);
  // Neither takes wildcards; both answer 32 while someone denies writing to the file.
  Error remove(std::string_view path);
  // Files and directories. It never replaces: 5 when the new name is taken.
  Error rename(std::string_view from, std::string_view to);

  // 5 when the name is taken.
  Error make_directory(std::string_view path);
  // 3 when there is no such directory, 5 when it is not empty.
  Error remove_directory(std::string_view path);
  // 3 unless the path names a directory.
  Error check_directory(std::string_view path);

  // The last name of `pattern` may hold wildcards. Hidden files, system files and directories are
  // found only when `attributes` has their bit; every directory but the root has "." and "..".
  // There is no volume label. A search that matches nothing succeeds, and is finished.
  Result<Search> search(std::string_view pattern, u8 attributes);

  Space space();
  // Where it is on the host, without symbolic links.
  std::filesystem::path root() const;

  // Names of the host that DOS takes for one, on the way to `path`: those of the first name on it
  // that has more than one, as paths within the folder, the one that is served first. None when
  // every name has one, or the path leads nowhere.
  Result<std::vector<std::string>> twins(std::string_view path);

 private:
  struct State;
  Result<File> open_existing(const Place& place, u8 mode, bool replace, u8 attributes);
  Result<File> create(const Place& place, u8 mode, u8 attributes);

  std::unique_ptr<State> state_;
};

}  // namespace folder
