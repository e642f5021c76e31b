// The calls that work on a file or directory by its name.
#include "platform/calls/copy.h"
#include "platform/calls/drives.h"
#include "platform/calls/files.h"
#include "platform/calls/gate.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using machine::Function;
using machine::Registers;

constexpr u8 kGetAttributes = 0;
constexpr u8 kSetAttributes = 1;

bool is_bad(std::string_view path) { return CheckName83(path) == NameForm::bad; }

// Opens a file for the sake of its time, in a way that disturbs nobody else.
Result<FileHandle> open_for_time(std::string_view path, u16 level) {
  if (level != kStandardLevel) return Error::invalid_level;
  if (is_bad(path)) return Error::name_not_8_3;
  return FileHandle::open(path, machine::open_mode::kRead | machine::open_mode::kDenyNone);
}

u16 drive_of(std::string_view path) {
  return drive_number(has_drive(path) ? path.front() : current_drive());
}

}  // namespace

Error DosIntGetAttr(std::string_view path, u16& attributes) {
  Registers r{.ax = function(Function::attributes, kGetAttributes)};
  const Error error = dos(r, path);
  if (!failed(error)) attributes = r.cx;
  return error;
}

Error DosIntSetAttr(std::string_view path, u16 attributes) {
  Registers r{.ax = function(Function::attributes, kSetAttributes), .cx = attributes};
  return dos(r, path);
}

Error DosQFileMode(std::string_view path, u16& attributes) {
  return DosIntGetAttr(path, attributes);
}

Error DosSetFileMode(std::string_view path, u16 attributes) {
  return is_bad(path) ? Error::name_not_8_3 : DosIntSetAttr(path, attributes);
}

Error DosDelete(std::string_view path) {
  return is_bad(path) ? Error::name_not_8_3 : remove_file(path);
}

Error DosMkDir(std::string_view path) {
  if (is_bad(path)) return Error::name_not_8_3;
  make_directory(path);
  return Error::none;
}

Error DosChDir(std::string_view path) {
  return is_bad(path) ? Error::name_not_8_3 : change_directory(path);
}

Error DosMove(std::string_view from, std::string_view to) {
  if (is_bad(from) || is_bad(to)) return Error::name_not_8_3;
  if (drive_of(from) == drive_of(to)) return rename_file(from, to);
  const Error error = DosCopy(from, to, copy_option::kNewOnly);
  return failed(error) ? error : DosDelete(from);
}

Error DosQPathInfo(std::string_view path, FileStatus& status, u16 level) {
  auto file = open_for_time(path, level);
  if (!file) return file.error();
  machine::FileTime time;
  if (const Error error = DosIntGetFileTime(file->get(), time); failed(error)) return error;
  if (const Error error = file->close(); failed(error)) return error;

  const auto entry = FindStat(path);
  if (!entry) return entry.error();
  u16 attributes = 0;
  if (const Error error = DosQFileMode(path, attributes); failed(error)) return error;
  status = {time, time, time, entry->size, entry->size, attributes};
  return Error::none;
}

Error DosSetPathInfo(std::string_view path, const FileStatus& status, u16 level) {
  auto file = open_for_time(path, level);
  if (!file) return file.error();
  if (const Error error = DosIntSetFileTime(file->get(), status.written); failed(error)) {
    return error;
  }
  if (const Error error = file->close(); failed(error)) return error;
  return DosSetFileMode(path, status.attributes);
}

}  // namespace platform
