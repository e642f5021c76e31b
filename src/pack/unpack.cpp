// The unpack: makes the listed directories, then carries out the entries in their order.
#include "pack/extract.h"
#include "pack/operations.h"
#include "platform/runtime/text.h"

namespace pack {
namespace {

// With its drive, and without a last backslash.
constexpr std::size_t kLongestDosDirectory =
    platform::kDriveSize + platform::path_limit::kDirectories;

// Reason::create_failed when there is no such directory afterwards.
Failure make_one_directory(const std::string& path) {
  const Error error = platform::make_directory(path);
  if (!failed(error)) return {};
  if (is_network_failure(error)) return {error, Reason::create_failed};
  u16 attributes = 0;
  if (const Error look_up = platform::DosQFileMode(path, attributes); failed(look_up)) {
    if (is_network_failure(look_up)) return {look_up, Reason::create_failed};
    return path.size() > kLongestDosDirectory ? kBadName : Failure{error, Reason::create_failed};
  }
  const bool is_directory = attributes & machine::attribute::kDirectory;
  return is_directory ? Failure{} : Failure{Error::none, Reason::path_not_found};
}

class Unpacker {
 public:
  Unpacker(Archive& archive, std::string base) : archive_(archive), base_(std::move(base)) {}

  Failure run() {
    if (archive_.is_hollow()) {
      return archive_.names_remain() ? Failure{Error::none, Reason::cut_short} : Failure{};
    }
    if (auto failure = make_listed_directories()) return failure;
    // Only directory entries can follow the last name.
    while (archive_.names_remain() || (some_unmade_ && archive_.bytes_remain())) {
      EntryRecord record;
      if (auto failure = archive_.read_record(record)) return failure;
      // A listing shows no more names than the header counts, and so a backup covers no more.
      if (!record.is_directory() && !archive_.names_remain()) break;
      if (auto failure = UnpackEntry(record)) return failure;
    }
    return {};
  }

 private:
  Failure make_listed_directories() {
    if (archive_.header().directories_length == 0) return kDamaged;
    // Two passes, so that a list with one bad path has nothing made for it.
    const auto check = [&](const std::string& path) {
      return base_.size() + path.size() > kLongestPath ? kBadName : Failure{};
    };
    if (auto failure = archive_.for_each_directory(check)) return failure;
    return archive_.for_each_directory([&](const auto& path) { return try_to_make(base_ + path); });
  }

  // A backup lists directories that it only deletes from, so one that cannot be made is no failure
  // until an entry needs it.
  Failure try_to_make(const std::string& path) {
    const Failure failure = MakeDirectoryPath(path);
    if (failure.reason != Reason::create_failed || is_network_failure(failure.system_error)) {
      return failure;
    }
    some_unmade_ = true;
    return {};
  }

  Failure MakeDirectoryPath(const std::string& path) {
    for (const std::string_view directory : platform::directories_along(path)) {
      const std::string head = std::string(directory) + '\\';
      if (last_made_.starts_with(head)) continue;
      if (auto failure = make_one_directory(std::string(directory))) return failure;
      last_made_ = head;
    }
    return {};
  }

  Failure UnpackEntry(const EntryRecord& record) {
    std::string path;
    if (auto failure = archive_.read_path(record, path)) return failure;
    if (record.is_file() || record.is_delete()) {
      return extractor_.ExtractEntryFile(record, base_ + path);
    }
    if (record.length_a != 0) archive_.skip_data(record);
    return record.is_directory() && some_unmade_ ? MakeDirectoryPath(base_ + path) : Failure{};
  }

  Archive& archive_;
  const std::string base_;
  Extractor extractor_{archive_};
  std::string last_made_;  // it and all above it are there
  bool some_unmade_ = false;
};

// Leaves the directory that it unpacked into in `base`.
Failure UnpackAllEntries(std::string_view packed_file, bool delete_after, std::string& base) {
  if (packed_file.empty()) return {Error::none, Reason::no_name};
  if (const Error error = find_file(packed_file).error(); failed(error)) {
    return {error == Error::name_not_8_3 ? Error::none : error, Reason::missing};
  }
  Archive archive(WorkBuffer::Mode::triple);
  if (auto failure = archive.ReadArchiveDirectory(packed_file)) return failure;
  base = as_directory(base.empty() ? archive.default_target().value_or("") : base);
  if (base.empty()) return {Error::none, Reason::no_target};

  if (auto failure = Unpacker(archive, base).run()) return failure;
  if (auto failure = archive.close()) return failure;
  if (!delete_after) return {};
  return unless_done(platform::remove_file(packed_file), Reason::delete_failed);
}

// Whether the target's drive has nothing to do with the failure.
bool lies_elsewhere(Failure failure) {
  switch (failure.reason) {
    case Reason::no_target:
    case Reason::no_name:
    case Reason::missing:
    case Reason::damaged:
    case Reason::record_unreadable: return true;
    default: return is_network_failure(failure.system_error);
  }
}

}  // namespace

Failure UnpackFiles(const UnpackParameters& parameters, bool delete_after) {
  std::string base(parameters.target);
  Failure failure = UnpackAllEntries(parameters.packed_file, delete_after, base);
  if (!lies_elsewhere(failure)) {
    const bool has_drive = base.find(':') != std::string::npos;
    const Failure space =
        has_drive ? check_free_space(base) : Failure{Error::none, Reason::no_target};
    if (space) failure = space;
  }
  return with_own_reason(failure).in(Detail::unpack);
}

}  // namespace pack
