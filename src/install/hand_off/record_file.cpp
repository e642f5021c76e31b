/*
 * Keeps the hand-off record as one raw image of ExtRecord in a file in the given directory. Each
 * call finds the file anew by its path, so nothing is held between calls. unread_record lets a
 * record count only when the external state says the runner has run and the outcome is filled in,
 * and release_ext_record asks it before keeping one for a postponed request.
 */
#include "install/hand_off/record_file.h"

#include "install/hand_off/environment.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"

namespace install {

using machine::Error;
using platform::FileHandle;

namespace {

std::string path_in(std::string_view directory) {
  return platform::join_path(directory, kExtRecordName);
}

// The runner sets one of these whichever way it ends. It does not tell when it cannot write them.
bool is_filled_in(const ExtOutcome& outcome) {
  return outcome.failure_class != 0 || outcome.reported != 0 || outcome.code != 0;
}

}  // namespace

std::optional<ExtRecord> ReadExtRecord(std::string_view directory) {
  const auto file = FileHandle::open(path_in(directory));
  ExtRecord record{};
  // A short read counts as no record, so a file cut off part-way does not pass for one with zeros
  // in its tail.
  if (!file || file->read(machine::bytes_of(record)).value_or(0) != sizeof record) {
    return std::nullopt;
  }
  return record;
}

Error WriteExtRecord(std::string_view directory, const ExtRecord& record) {
  const std::string path = path_in(directory);
  auto file = platform::exists(path) ? FileHandle::open(path, machine::open_mode::kWrite)
                                     : FileHandle::create(path);
  if (!file) return kRecordNotOpened;
  const Error error = file->write(machine::bytes_of(record));
  // A write is good only once close() has succeeded as well.
  return failed(error) ? error : file->close();
}

Error DeleteExtRecord(std::string_view directory) {
  return platform::remove_file(path_in(directory));
}

std::optional<ExtRecord> unread_record(std::string_view directory) {
  if (external_state() != ExternalState::runner_has_run) return std::nullopt;
  const std::optional<ExtRecord> record = ReadExtRecord(directory);
  return record && is_filled_in(record->outcome) ? record : std::nullopt;
}

void release_ext_record(std::string_view directory, bool postponed) {
  if (!postponed || !unread_record(directory)) DeleteExtRecord(directory);
}

}  // namespace install
