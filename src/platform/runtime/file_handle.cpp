/*
 * Gives an open DOS handle a single owner and turns the outcomes of the DOS calls into Result or
 * Error. A short write counts as a failure here, a short read does not.
 */
#include "platform/runtime/file_handle.h"

namespace platform {
namespace {

Result<FileHandle> owning(const Result<Handle>& handle) {
  if (!handle) return handle.error();
  return FileHandle(*handle);
}

}  // namespace

Result<FileHandle> FileHandle::open(std::string_view path, u8 mode) {
  return owning(dos_open(path, mode));
}

Result<FileHandle> FileHandle::create(std::string_view path, u16 attributes) {
  return owning(dos_create(path, attributes));
}

Result<FileHandle> FileHandle::create_new(std::string_view path, u16 attributes) {
  return owning(dos_create_new(path, attributes));
}

Error FileHandle::close() {
  // The member is emptied before the call, so a handle is closed once, even when DosClose fails.
  const std::optional<Handle> handle = std::exchange(handle_, {});
  return handle ? DosClose(*handle) : Error::none;
}

Result<std::size_t> FileHandle::read(machine::Bytes buffer) const {
  std::size_t count = 0;
  if (const Error error = DosRead(get(), buffer, count); failed(error)) return error;
  return count;
}

Error FileHandle::write(machine::ConstBytes data) const {
  // To DOS, a write of no bytes sets the file's end at the pointer. truncate() relies on that, and
  // an ordinary write must avoid it.
  if (data.empty()) return Error::none;
  std::size_t count = 0;
  if (const Error error = DosWrite(get(), data, count); failed(error)) return error;
  // DOS reports a full disk as a short count without an error.
  return count < data.size() ? Error::disk_full : Error::none;
}

Result<u32> FileHandle::seek(i32 distance, Origin origin) const {
  u32 position = 0;
  if (const Error error = DosChgFilePtr(get(), distance, origin, position); failed(error)) {
    return error;
  }
  return position;
}

Error FileHandle::truncate() const {
  std::size_t count = 0;
  return DosWrite(get(), {}, count);
}

}  // namespace platform
