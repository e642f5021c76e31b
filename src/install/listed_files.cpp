/*
 * Walks the entries that a packed file lists and deletes the matching files, or removes the empty
 * directories that unpacking leaves. FileWork::for_each drives the service batch by batch and
 * hands each path to a callback; for deletion that is DeleteManager, which goes through
 * listed_path, look_up and remove. These log a failure where it arises, so their callers just pass
 * the pair on. RemovePackedDirs reads the list through pack::Archive instead and logs nothing
 * itself.
 */
#include "install/listed_files.h"

#include <set>

#include "control/directories.h"
#include "control/pack_outcome.h"
#include "dbcs/text.h"
#include "install/entries.h"
#include "pack/archive.h"
#include "pack/service.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace install {
using namespace platform;
namespace attribute = machine::attribute;
namespace {

constexpr std::size_t kLongestPath = 259;
constexpr u32 kAnswerLength = 280;

Pair too_long() {
  LogMessage(Message::path_too_long);
  return kLimitReached;
}

constexpr FileWork kDeleting("QXLACCDF", "DeleteManager");

Pair DeleteManager(std::string_view directory, std::string_view name) {
  const auto path = listed_path(directory, name);
  if (!path) return kLimitReached;
  const Pair found = kDeleting.look_up(*path, FileWork::Wanted::file);
  // A file already gone counts as deleted, so a deletion that was cut short can be run again.
  if (found == kNothingFound) return kOk;
  return failed(found) ? found : kDeleting.remove(*path);
}

}  // namespace

Pair FileWork::for_each(std::string_view packed_file,
                        const std::function<Pair(std::string_view)>& act) const {
  control::LoadDbcsRanges();
  std::vector<pack::EnumeratedEntry> batch;
  pack::EnumerateParameters list{
      .packed_file = packed_file, .entries = &batch, .answer_length = kAnswerLength};
  pack::Request request{.version = pack::Request::kEnumerateVersion,
                        .function = pack::function::kEnumerate,
                        .parameters = &list};
  Pair result = kOk;
  // Query2 is called again after a failed batch too: the new status is how the service learns
  // whether to go on. The loop ends when it answers with something other than batch.
  for (pack::Query2(request); request.status == pack::Status::batch; pack::Query2(request)) {
    // The service passes over a path that does not fit the answer; we must not.
    result = batch.empty() ? too_long() : act(batch[0].path);
    request.status = failed(result) ? pack::Status::step_failed : pack::Status::go_on;
    list.batch_size = 1;
  }
  // Running out of entries comes back as a failure with no_more_entries. That is the normal end,
  // so the callback's last pair is the answer.
  if (!request.failure || request.failure.reason == pack::Reason::no_more_entries) return result;
  return control::MapQuery2Result(request.failure, packed_file, module_);
}

Pair FileWork::look_up(std::string_view path, Wanted wanted) const {
  const u8 directory = wanted == Wanted::directory ? attribute::kDirectory : 0;
  FindRecord found;
  const Error error = DosFindFirst(path, attribute::kAnyFile | directory, found);
  if (pack::is_absent(error)) return kNothingFound;
  if (!failed(error)) DosFindClose();
  // With Wanted::file the mask is 0, so a directory under that name fails this test, as a plain
  // file does under Wanted::directory. Either one goes to unexpected() although the search itself
  // succeeded.
  if (!failed(error) && (found.attributes & attribute::kDirectory) == directory) return kOk;
  return unexpected("DosFindFirst", path, error);
}

Pair FileWork::clear_attributes(std::string_view path) const {
  const Error error = DosSetFileMode(path, 0);
  return failed(error) ? unexpected("DosSetFileMode", path, error) : kOk;
}

Pair FileWork::remove(std::string_view path) const {
  // The attributes go first because the system does not delete a read-only file.
  if (const Pair cleared = clear_attributes(path); failed(cleared)) return cleared;
  const Error error = remove_file(path);
  return failed(error) ? refused("remove", path, error) : kOk;
}

Pair FileWork::refused(std::string_view call, std::string_view path, Error error) const {
  // These two are ordinary for a file that is protected or in use, so they give a message with the
  // path but no error record.
  if (error != Error::access_denied && error != Error::sharing_violation) {
    return unexpected(call, path, error);
  }
  LogMessage(Message::access_denied, path);
  return kAccessDenied;
}

Pair FileWork::unexpected(std::string_view call, std::string_view path, Error error) const {
  LogMessage(Message::unexpected_error);
  LogError(module_, routine_, call, path, {kSevere, error});
  return kSevere;
}

std::optional<std::string> listed_path(std::string_view directory, std::string_view name) {
  std::string path = join_path(directory, name);
  // A path of 259 characters passes and one of 260 does not. The directory alone may have 258 at
  // most, so that something can still follow it.
  if (directory.size() < kLongestPath && path.size() <= kLongestPath) return path;
  too_long();
  return std::nullopt;
}

Pair DelFileServDir(std::string_view packed_file, std::string_view directory) {
  if (!check_target(directory)) return kLimitReached;
  const Pair result =
      kDeleting.for_each(packed_file, [&](auto name) { return DeleteManager(directory, name); });
  if (!failed(result)) control::RemoveEmptyTree(directory);
  return result;
}

Pair RemovePackedDirs(std::string_view packed_file, std::string_view directory) {
  if (directory.size() > kRootSize) return control::RemoveEmptyTree(directory), kOk;
  if (directory.empty()) return kOk;

  // The reader refuses a name that could lead out of the directory.
  pack::Archive archive;
  if (archive.ReadArchiveDirectory(packed_file)) return kSevere;
  std::set<std::string> trees;
  const auto note_tree = [&](const std::string& listed) {
    const std::size_t start = listed.starts_with('\\') ? 1 : 0;
    // \DOS\SUB gives DOS: start is 1, the next backslash is at 4, and 4 - 1 characters are taken.
    // The set joins repeats, so each top-level tree is tried once.
    const std::string first = listed.substr(start, dbcs::find(listed, '\\', start) - start);
    if (!first.empty()) trees.insert(join_path(directory, first));
    return pack::Failure{};
  };
  if (archive.for_each_directory(note_tree)) return kSevere;
  for (const std::string& tree : trees) control::RemoveEmptyTree(tree);
  return kOk;
}

}  // namespace install
