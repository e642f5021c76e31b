// The backup: a pack whose list is the names in a change file.
#include "dbcs/text.h"
#include "pack/archive.h"
#include "pack/operations.h"

namespace pack {
namespace {

constexpr std::size_t kListLimit = 64000;  // bytes; a reader takes the list in one segment

// Leaves `path` empty for an entry that changes no file.
Failure NextChangeEntry(Archive& change, std::string& path) {
  EntryRecord record;
  if (auto failure = change.read_record(record)) return failure;
  if (auto failure = change.read_path(record, path)) {
    if (failure.reason == Reason::cut_short) failure.reason = Reason::file_error;
    return failure;
  }
  change.skip_data(record);
  const bool changes_a_file = record.is_file() || record.is_delete();
  if (!changes_a_file && !record.is_directory() && !record.is_stamp()) {
    return {Error::none, Reason::check_failed};
  }
  if (path.size() > kLongestPath) return kBadName;
  if (!changes_a_file || dbcs::ends_with_backslash(path)) path.clear();
  return {};
}

Failure BuildBackupRecord(std::string_view change_file, std::string& default_target,
                          std::string& list) {
  if (change_file.empty()) return {Error::no_more_files, Reason::no_name};
  if (const Error error = find_file(change_file).error(); failed(error)) {
    return {is_network_failure(error) ? error : Error::no_more_files, Reason::missing};
  }
  Archive change;
  if (auto failure = change.ReadArchiveDirectory(change_file)) return failure;
  default_target = as_directory(change.default_target().value_or(""));
  if (default_target.size() > Archive::kLongestName) return kBadName;

  for (std::string path; change.names_remain();) {
    if (auto failure = NextChangeEntry(change, path)) return failure;
    if (!path.empty()) list += pack_item(0, path);
    if (list.size() >= kListLimit) return {Error::none, Reason::no_memory};
  }
  list.shrink_to_fit();  // it stays while the encoder has its tables
  return change.close();
}

}  // namespace

Failure PackBackup(const BackupParameters& parameters) {
  std::string default_target;
  std::string list;
  if (auto failure = BuildBackupRecord(parameters.change_file, default_target, list)) {
    return with_own_reason(failure).in(Detail::backup_list);
  }
  // It must be the very directory that an unpack would change. A backup of any other would hold
  // delete entries for files that exist, and putting it back would destroy them.
  const std::string root =
      parameters.target.empty() ? default_target : std::string(parameters.target);
  return PackFiles({.packed_file = parameters.backup_file,
                    .source_root = root,
                    .default_target = default_target,
                    .options = PackRecord::kCompress,
                    .pack_list = list},
                   PackForm::backup);
}

}  // namespace pack
