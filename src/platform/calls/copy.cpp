/*
 * Copies files and whole directory trees. DosCopy checks the options and both ends, works out the
 * final target path and refuses one inside the source, then hands over to CopyTree or `copy_file`.
 * Both end in `fill`, except for an append, and the bytes pass through one shared transfer area.
 * CopyWholeFile is a plainer way in that copies the contents alone.
 */
#include "platform/calls/copy.h"

#include "platform/calls/gate.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using copy_option::kAppend;
using copy_option::kNewOnly;
using copy_option::kReplace;

constexpr std::size_t kLongestCopyPath = 67;
constexpr std::size_t kStreamPiece = 4096;

// Whether `target` is `source` or lies below it, however the two are spelt. Copying there would
// empty the source, or never end.
bool lies_within(std::string_view target, std::string_view source) {
  const auto inner = canonical_name(target);
  const auto outer = canonical_name(source);
  // Joining with an empty name ends both paths in a separator, so that C:\AB does not count as
  // lying within C:\A.
  return inner && outer && join_path(*inner, "").starts_with(join_path(*outer, ""));
}

// The transfer area serves as the buffer, so each byte crosses memory only once.
Error copy_bytes(const FileHandle& from, const FileHandle& to, std::size_t piece = kTransferSize) {
  // The area is shared, so nothing else may use it while a copy runs. `piece` must not be larger
  // than the area.
  const auto buffer = std::span(data_segment().transfer).first(piece);
  for (;;) {
    const auto count = from.read(buffer);
    if (!count || *count == 0) return count.error();
    if (const Error error = to.write(buffer.first(*count)); failed(error)) return error;
  }
}

Error copy_bytes_and_time(const FileHandle& from, const FileHandle& to) {
  machine::FileTime time;
  Error error = copy_bytes(from, to);
  if (!failed(error)) error = DosIntGetFileTime(from.get(), time);
  // The time goes on after the last write, since DOS stamps a file anew when it is written.
  return failed(error) ? error : DosIntSetFileTime(to.get(), time);
}

// Fills an empty target, and deletes it again unless it ends up whole.
Error fill(const FileHandle& from, FileHandle& to, std::string_view target, u16 attributes) {
  const Error copied = copy_bytes_and_time(from, to);
  // The target is closed after a failure too, because it has to be closed before it is deleted.
  // Closing can itself fail, which also counts as a failed copy, but the copy's own error is
  // answered first.
  const Error closed = to.close();
  if (!failed(copied) && !failed(closed)) return DosIntSetAttr(target, attributes);
  // DOS does not delete a read-only file, so the attributes are cleared beforehand.
  DosIntSetAttr(target, 0);
  remove_file(target);
  return failed(copied) ? copied : closed;
}

Error append(const FileHandle& from, std::string_view target) {
  auto to = FileHandle::open(target, machine::open_mode::kWrite);
  if (!to) return to.error();
  const auto old_size = to->seek(0, Origin::end);
  if (!old_size) return old_size.error();
  const Error error = copy_bytes_and_time(from, *to);
  if (!failed(error)) return to->close();
  // Takes back a partial append: a target of 100 bytes that had already received 40 more is cut to
  // 100 again. The caller still gets the error that stopped the copy.
  if (to->seek(i32(*old_size))) to->truncate();
  return error;
}

Error copy_file(std::string_view source, std::string_view target, u16 attributes, u16 option) {
  const auto from = FileHandle::open(source);
  if (!from) return from.error();
  // An append needs a target that exists, since it is opened and not created. Together with
  // kReplace it also gives the target the source's attributes.
  if (option & kAppend) {
    const Error error = append(*from, target);
    return failed(error) || !(option & kReplace) ? error : DosIntSetAttr(target, attributes);
  }
  auto to = option & kReplace ? FileHandle::create(target) : FileHandle::create_new(target);
  return to ? fill(*from, *to, target, attributes) : to.error();
}

Error copy_file_of_tree(std::string_view source, std::string_view target, u16 attributes) {
  // Narrows the errors of a tree copy to two: file_not_found when the file or its path is missing,
  // access_denied for the rest.
  const auto refusal = [](Error error) {
    const bool missing = error == Error::file_not_found || error == Error::path_not_found;
    return missing ? Error::file_not_found : Error::access_denied;
  };
  const auto from = FileHandle::open(source);
  if (!from) return refusal(from.error());
  auto to = FileHandle::create(target);
  return to ? fill(*from, *to, target, attributes) : refusal(to.error());
}

Error CopyTree(std::string_view source, std::string_view target, u16 option) {
  const auto existing = FindStat(target);
  // A target that is not found is created; one that exists must be a directory.
  if (existing ? !existing->is_directory() : failed(make_directory(target))) {
    return Error::bad_directory;
  }
  Search search(join_path(source, "*.*"), kAnyEntry);
  while (const auto entry = search.next()) {
    // The dot entries stand for the directory itself and its parent, and following them would
    // never end.
    if (entry->is_dot()) continue;
    const std::string from = join_path(source, entry->name);
    const std::string to = join_path(target, entry->name);
    Error error = Error::none;
    if (entry->is_directory()) {
      error = CopyTree(from, to, option);
    } else if ((option & kReplace) || !exists(to)) {
      error = copy_file_of_tree(from, to, entry->attributes);
    }
    if (failed(error)) return error;
  }
  // `next` answers nothing both at the end and after a failure, so the search is asked which of
  // the two it was.
  return search.broke_off() ? search.error() : Error::none;
}

Error check_target(const Entry& source, const Entry& target, u16 option) {
  if (source.is_directory() && !target.is_directory()) return Error::bad_directory;
  if (target.is_read_only()) return Error::access_denied;
  return !target.is_directory() && option == kNewOnly ? Error::access_denied : Error::none;
}

}  // namespace

Error DosCopy(std::string_view source, std::string_view target, u16 option, u32 reserved) {
  if (reserved != 0 || option > (kReplace | kAppend)) return Error::invalid_parameter;
  if (source.size() > kLongestCopyPath || target.size() > kLongestCopyPath)
    return Error::name_not_8_3;
  const auto from = FindStat(source);
  if (!from) return Error::path_not_found;
  const auto to = FindStat(target);
  if (to) {
    if (const Error error = check_target(*from, *to, option); failed(error)) return error;
  }

  std::string path(target);
  const bool is_bare_drive = has_drive(target) && target.size() == kDriveSize;
  const bool ends_in_separator = !target.empty() && last_part(target).empty();
  // F.TXT copied to A: becomes A:F.TXT, and a file copied to a directory that exists keeps its
  // name there. A source directory gets its name added only after a bare drive; otherwise its
  // contents go straight into the target.
  if (is_bare_drive || (!from->is_directory() && ends_in_separator)) {
    path += last_part(source);
  } else if (!from->is_directory() && to && to->is_directory()) {
    path = join_path(target, last_part(source));
  }
  // Tested on the finished path, because only that shows some cases: C:\A\F copied to C:\A turns
  // out to be a copy onto itself.
  if (lies_within(path, source)) return Error::access_denied;
  return from->is_directory() ? CopyTree(source, path, option)
                              : copy_file(source, path, from->attributes, option);
}

// Takes the target first, the other way round from DosCopy. It replaces an existing file, sets
// neither time nor attributes, and turns each failure into copy_failed.
Error CopyWholeFile(std::string_view target, std::string_view source) {
  if (lies_within(target, source)) return Error::copy_failed;
  const auto from = FileHandle::open(source);
  if (!from) return Error::copy_failed;
  auto to = FileHandle::create(target);
  const bool copied = to && !failed(copy_bytes(*from, *to, kStreamPiece)) && !failed(to->close());
  return copied ? Error::none : Error::copy_failed;
}

}  // namespace platform
