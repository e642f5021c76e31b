/*
 * Carries out DOS file calls on a directory of the host. A call that takes a path locks the
 * state's mutex, lets Lookup turn the path into a Place (an open directory, a host name and, if
 * there is one, the entry), weighs DOS's rules against that entry, and then acts relative to the
 * directory's descriptor. Calls that add, drop or rename a name run inside lookup.change, which
 * keeps the remembered spellings in step. Claims go by inode and are asked before a file is
 * truncated, removed or renamed. A wildcard Search keeps names alone and asks Folder::status about
 * each as it comes to it.
 */
#include "folder/folder.h"

#include <fcntl.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "folder/lookup.h"
#include "folder/metadata.h"
#include "folder/quota.h"
#include "folder/sharing.h"

namespace folder {
namespace {

using namespace machine::attribute;
using namespace machine::open_action;

// Should a link or a pipe have taken the file's place since we looked, we neither follow nor hang.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// Both modes are narrowed by the umask of the process.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewDirectoryMode = 0777;

// What we make of a file system that gives no figures, as some in memory do.
constexpr u64 kUnmeasuredDisk = u64{1} << 32;

// What removing or renaming does to those who have the file open.
constexpr Claim kTakingAway{.writes = true};

// Lookup's quick way opens a directory by its full path and refuses a link anywhere on it, so
// links in the root are resolved once, here. On failure the root stays as it was given.
std::string without_links(const std::filesystem::path& root) {
  std::error_code error;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(absolute(root, error), error);
  return error ? root : real;
}

// The mode counts only when the flags hold O_CREAT; other opens ignore it.
Descriptor open_at(const Place& place, int flags) {
  return Descriptor(openat(place.at(), place.name.c_str(), flags | kOpenFlags, kNewFileMode));
}

// Should a stranger have taken the new name since the look-up, renameat2 fails instead of
// replacing his file. Only EINVAL leads on to the plain call; any other failure goes back with
// errno set for host_error.
int rename_without_replacing(const Place& from, const Place& to) {
  const int result =
      renameat2(from.at(), from.name.c_str(), to.at(), to.name.c_str(), RENAME_NOREPLACE);
  if (result == 0 || errno != EINVAL) return result;
  // This file system cannot promise it. The name was free a moment ago.
  return renameat(from.at(), from.name.c_str(), to.at(), to.name.c_str());
}

// The place must have an entry.
Status status_of(const Place& place) {
  return folder::status_of(place.at(), place.name, *place.entry);
}

// To the directory functions, a malformed name is a path that is not there.
Error as_path_error(Error error) {
  // Lookup answers file_not_found for a last name that is not 8.3; a well-formed name that is
  // missing comes back as a place without an entry instead.
  return error == Error::file_not_found ? Error::path_not_found : error;
}

}  // namespace

struct Folder::State {
  State(std::string path, Charset names) : root(std::move(path)), charset(names) {}

  // After this succeeds, the entry may be dereferenced without a further test.
  Result<Place> existing(std::string_view path) {
    Result<Place> place = lookup.locate(path);
    if (place && !place->entry) return Error::file_not_found;
    return place;
  }

  // A missing name, a malformed one and a file all end as 3, but a failure of the host's disk is
  // passed on as it is.
  Result<Place> directory(std::string_view path) {
    Result<Place> place = lookup.locate(path);
    if (!place) return as_path_error(place.error());
    if (!place->is_directory()) return Error::path_not_found;
    return place;
  }

  // 5 where the name has twins. The first is all that DOS sees of them, and were it removed or
  // renamed, the next would take the name: what DOS did next to that name, such as giving it back
  // to the first, would fall on a file that DOS has never seen.
  Error name_may_go(Place& place) {
    // With README and readme on the host this finds two names and answers 5. The look-up also
    // notes in the place that the directory's memory was checked, which spares lookup.change a
    // check of its own; hence the Place is not const.
    const Result<std::vector<std::string>> names = lookup.spellings(place);
    if (!names) return names.error();
    return names->size() > 1 ? Error::access_denied : Error::none;
  }

  // Root and charset stand before lookup, which is built from them: members are initialised in the
  // order of their declaration.
  const std::string root;
  const Charset charset;
  std::mutex mutex;  // held from looking a name up until it has been acted on
  Lookup lookup{root, charset};
  Claims claims;
  // Null when the folder was given no size; then nothing is counted.
  std::unique_ptr<Quota> quota;
};

Folder::Folder(const std::filesystem::path& root, Charset charset, std::optional<u64> size)
    : state_(std::make_unique<State>(without_links(root), charset)) {
  if (size) state_->quota = std::make_unique<Quota>(state_->root, *size);
}

// Defined here because State must be complete where the unique_ptr deletes it.
Folder::~Folder() = default;

Result<File> Folder::open(std::string_view path, u8 mode, u8 action, u8 attributes) {
  // The helpers below dereference of_mode without asking again, so a bad mode must end here.
  if (!Claim::of_mode(mode)) return Error::invalid_access;
  const std::lock_guard lock(state_->mutex);
  const Result<Place> place = state_->lookup.locate(path);
  if (!place) return place.error();
  if (!place->entry && !(action & kCreateMissing)) return Error::file_not_found;
  if (!place->entry) return create(*place, mode, attributes);

  // An action that can only create answers file_exists even when the name is a directory's, since
  // this test comes before the one for directories.
  const u8 if_it_exists = action & kExistingMask;
  if (if_it_exists != kOpenExisting && if_it_exists != kReplaceExisting) return Error::file_exists;
  if (place->is_directory()) return Error::access_denied;
  return open_existing(*place, mode, if_it_exists == kReplaceExisting, attributes);
}

// Expects the mutex held, a valid mode and a place whose entry is a file. Returning early drops
// the File, which closes itself.
Result<File> Folder::open_existing(const Place& place, u8 mode, bool replace, u8 attributes) {
  const Claim claim = *Claim::of_mode(mode);
  // Replacing writes even if the mode only reads. Such an open needs a writable descriptor and is
  // refused while another user denies writing, yet the claim held afterwards is that of the mode
  // alone.
  Claim needed = claim;
  needed.writes |= replace;

  File file;
  file.descriptor_ = open_at(place, needed.writes ? O_RDWR : O_RDONLY);
  if (!file.descriptor_) return host_error();
  if (const Error error = file.take_status(); failed(error)) return error;
  if (needed.writes) {
    file.attributes_ = file.opened_.attributes;
    if (file.attributes_ & kReadOnly) return Error::access_denied;
  }
  // Nobody can open the file through this Folder between the question and the claim, as the mutex
  // is held over both.
  if (!state_->claims.admit(inode_of(*place.entry), needed)) return Error::sharing_violation;
  file.claim_ = state_->claims.hold(inode_of(*place.entry), claim);
  file.quota_ = state_->quota.get();
  if (!replace) return file;

  // This must come before the truncation, so that a refused request leaves the contents alone.
  if (attributes & (kDirectory | kVolumeLabel)) return Error::access_denied;
  if (ftruncate(file.descriptor_.get(), 0) != 0) return host_error(Error::write_fault);
  // The whole old length goes back: replacing a file of 5000 bytes frees 5000.
  if (state_->quota) state_->quota->give_back(place.entry->st_size);
  if (const Error error = file.keep_attributes(attributes | kArchive, file.attributes_);
      failed(error)) {
    return error;
  }
  file.outcome_ = File::Outcome::replaced;
  // Taken again, since the first status described the file before it was emptied.
  if (const Error error = file.take_status(); failed(error)) return error;
  return file;
}

Result<File> Folder::create(const Place& place, u8 mode, u8 attributes) {
  if (attributes & (kDirectory | kVolumeLabel)) return Error::access_denied;
  File file;
  const auto make = [&] {
    // O_EXCL makes the call fail if a stranger has made the name since the look-up, so his file is
    // never taken for a new one.
    file.descriptor_ = open_at(place, O_RDWR | O_CREAT | O_EXCL);
    return file.descriptor_.get();
  };
  struct stat host {};
  if (!state_->lookup.change(place, make) || fstat(file.descriptor_.get(), &host) != 0) {
    return host_error();
  }
  // There is no admit here, as a file just made has no other users in this Folder.
  file.claim_ = state_->claims.hold(inode_of(host), *Claim::of_mode(mode));
  file.quota_ = state_->quota.get();
  file.outcome_ = File::Outcome::created;
  file.opened_ = status_of(file.descriptor_.get(), host);
  file.attributes_ = kArchive;
  // Attributes beyond the archive bit must be stored, and the status is then read again. A
  // read-only file can be made this way, for it is open_existing that refuses the bit.
  if (attributes & ~kArchive) {
    const Error error = file.keep_attributes(attributes | kArchive, file.opened_.attributes);
    if (failed(error)) return error;
    if (const Error again = file.take_status(); failed(again)) return again;
  }
  return file;
}

Result<Status> Folder::status(std::string_view path) {
  const std::lock_guard lock(state_->mutex);
  const Result<Place> place = state_->existing(path);
  if (!place) return place.error();
  return status_of(*place);
}

Error Folder::set_attributes(std::string_view path, u8 attributes) {
  const std::lock_guard lock(state_->mutex);
  const Result<Place> place = state_->existing(path);
  if (!place) return place.error();
  // The directory bit is accepted for a directory, which has it anyway, but cannot turn a file
  // into one.
  const u8 foreign_bits = place->is_directory() ? kVolumeLabel : kVolumeLabel | kDirectory;
  if (place->is_root() || (attributes & foreign_bits)) return Error::access_denied;

  const u8 present = status_of(*place).attributes;
  if ((present & kAnyFile) == (attributes & kAnyFile)) return Error::none;
  // Reading access is enough to store attributes, and a directory could not be opened for writing.
  const Descriptor file = open_at(*place, O_RDONLY);
  return file ? store_attributes(file.get(), attributes) : host_error();
}

Error Folder::remove(std::string_view path) {
  const std::lock_guard lock(state_->mutex);
  Result<Place> place = state_->existing(path);
  if (!place) return place.error();
  if (status_of(*place).attributes & (kDirectory | kReadOnly)) {
    return Error::access_denied;
  }
  if (const Error error = state_->name_may_go(*place); failed(error)) return error;
  if (!state_->claims.admit(inode_of(*place->entry), kTakingAway)) return Error::sharing_violation;
  const auto unlink = [&] { return unlinkat(place->at(), place->name.c_str(), 0); };
  if (!state_->lookup.change(*place, unlink)) return host_error();
  // Given back only once the name is gone; a failed unlink leaves the count alone.
  if (state_->quota) state_->quota->give_back(place->entry->st_size);
  return Error::none;
}

Error Folder::rename(std::string_view from, std::string_view to) {
  const std::lock_guard lock(state_->mutex);
  Result<Place> source = state_->existing(from);
  if (!source) return source.error();
  // Passing the source lets Lookup share its open directory when both paths lie in the same one,
  // and lookup.change then sees a single directory.
  const Result<Place> target = state_->lookup.locate(to, &*source);
  if (!target) return as_path_error(target.error());
  // The target may be the source itself: renaming readme.txt to README.TXT finds the same entry
  // and answers 5.
  if (source->is_root() || target->entry) return Error::access_denied;
  if (const Error error = state_->name_may_go(*source); failed(error)) return error;
  if (!state_->claims.admit(inode_of(*source->entry), kTakingAway)) return Error::sharing_violation;

  const auto move = [&] { return rename_without_replacing(*source, *target); };
  return state_->lookup.change(*source, *target, move) ? Error::none : host_error();
}

Error Folder::make_directory(std::string_view path) {
  const std::lock_guard lock(state_->mutex);
  const Result<Place> place = state_->lookup.locate(path);
  if (!place) return as_path_error(place.error());
  if (place->entry) return Error::access_denied;
  // The name is in upper case, as Lookup leaves it when it finds no entry.
  const auto make = [&] { return mkdirat(place->at(), place->name.c_str(), kNewDirectoryMode); };
  return state_->lookup.change(*place, make) ? Error::none : host_error();
}

Error Folder::remove_directory(std::string_view path) {
  const std::lock_guard lock(state_->mutex);
  Result<Place> place = state_->directory(path);
  if (!place) return place.error();
  if (place->is_root()) return Error::access_denied;
  if (const Error error = state_->name_may_go(*place); failed(error)) return error;
  // The host decides whether the directory is empty, so links and names that are not 8.3 hold it
  // in place though DOS cannot see them.
  const auto unlink = [&] { return unlinkat(place->at(), place->name.c_str(), AT_REMOVEDIR); };
  return state_->lookup.change(*place, unlink) ? Error::none : host_error();
}

Error Folder::check_directory(std::string_view path) {
  const std::lock_guard lock(state_->mutex);
  return state_->directory(path).error();
}

Result<Search> Folder::search(std::string_view pattern, u8 attributes) {
  const Charset& charset = state_->charset;
  const std::string_view last = charset.split(pattern).back();
  // For \GAMES\*.SAV the last name is *.SAV and the directory \GAMES; for *.SAV the directory is
  // empty, which means the root.
  std::string_view directory = pattern.substr(0, pattern.size() - last.size());
  if (!directory.empty()) directory.remove_suffix(1);

  Search search;
  search.folder_ = this;
  search.directory_ = directory;
  search.attributes_ = attributes;
  const std::lock_guard lock(state_->mutex);

  // Most searches only ask about one name, and a single look-up answers that.
  if (attributes != kVolumeLabel && charset.is_name(last)) {
    const Result<Place> only = state_->lookup.locate(pattern);
    if (!only) return only.error();
    if (!only->entry) return search;
    search.names_ = {charset.upper(last)};
    search.only_status_ = status_of(*only);
    return search;
  }

  // Checked even when nothing can match, so that a missing directory answers 3 rather than an
  // empty search.
  const Result<Place> place = state_->directory(directory);
  if (!place) return place.error();
  if (attributes == kVolumeLabel || !has_wildcards(last)) return search;
  const Result<std::vector<std::string>> listed = state_->lookup.list(*place);
  if (!listed) return listed.error();
  const machine::DirectoryName wanted = directory_form(charset.upper(last));
  std::vector<std::string>& names = search.names_;
  for (const std::string& host_name : *listed) {
    std::string name = charset.upper(host_name);
    if (matches(wanted, directory_form(name))) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  // Twins such as README and readme have become the same name by now, and DOS is to see it once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Each goes in at the front, so "." ends up before "..", and both before the sorted names.
  for (const char* dots : {"..", "."}) {
    if (!place->is_root() && matches(wanted, directory_form(dots))) {
      names.emplace(names.begin(), dots);
    }
  }
  return search;
}

Result<Entry> Search::next() {
  while (!finished()) {
    const std::string& name = names_[next_++];
    const bool dots = name.starts_with('.');
    // Both dots show the status of the searched directory itself. In the root the path becomes
    // \NAME, which Lookup accepts. Folder::status takes the mutex, so it must not be held here.
    Result<Status> status = only_status_
                                ? *only_status_
                                : folder_->status(dots ? directory_ : directory_ + '\\' + name);
    if (status.error() == Error::file_not_found || status.error() == Error::path_not_found)
      continue;
    if (!status) {
      --next_;  // or another attempt would pass this entry over
      return status.error();
    }
    // Other bits are dropped, so the dots of a hidden directory do not count as hidden.
    if (dots) status->attributes = kDirectory;
    // What remains are the bits that the caller did not ask for: a hidden file is passed over if
    // he asked for directories alone. Read-only and archive never hide an entry.
    if (!(status->attributes & ~attributes_ & (kHidden | kSystem | kDirectory))) {
      return Entry{*status, name};
    }
  }
  return Error::no_more_files;
}

std::filesystem::path Folder::root() const { return state_->root; }

Result<std::vector<std::string>> Folder::twins(std::string_view path) {
  const Charset& charset = state_->charset;
  if (path.starts_with('\\')) path.remove_prefix(1);
  std::string way;
  const std::lock_guard lock(state_->mutex);
  // Tries A, then A\B, and so on, and stops at the first name with twins or the first that is
  // missing.
  for (const std::string_view name : charset.split(path)) {
    way.append(way.empty() ? "" : "\\").append(name);
    Result<Place> place = state_->lookup.locate(way);
    const Error error = place.error();
    if (error != Error::none && error != Error::file_not_found && error != Error::path_not_found) {
      return error;
    }
    if (!place || !place->entry) break;
    Result<std::vector<std::string>> names = state_->lookup.spellings(*place);
    if (!names) return names.error();
    if (names->size() < 2) continue;
    // With the root /srv/c and the directory /srv/c/GAMES this leaves /GAMES, and a twin becomes
    // GAMES/readme. In the root itself the name stays bare.
    const std::string within = place->directory_path.substr(state_->root.size());
    for (std::string& twin : *names) twin.insert(0, within.empty() ? "" : within.substr(1) + '/');
    return names;
  }
  return std::vector<std::string>{};
}

Space Folder::space() {
  struct statvfs host {};
  if (statvfs(state_->root.c_str(), &host) != 0) return {};
  // Blocks are counted in units of f_frsize, and f_bavail leaves out what the host reserves for
  // privileged users. Widening first keeps the product from overflowing.
  Space real{u64{host.f_blocks} * host.f_frsize, u64{host.f_bavail} * host.f_frsize};
  if (real.total == 0) real = {kUnmeasuredDisk, kUnmeasuredDisk};
  if (!state_->quota) return real;
  // With 4 MB of the size unused but 1 MB left on the host, 1 MB is free.
  return {state_->quota->size(), std::min(state_->quota->free(), real.free)};
}

}  // namespace folder
