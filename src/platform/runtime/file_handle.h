// An open DOS file that closes itself. Nothing is buffered, and names are not checked for 8.3.
#pragma once

#include <optional>
#include <utility>

#include "platform/calls/files.h"

namespace platform {

class FileHandle {
 public:
  FileHandle() = default;
  // Takes over a handle that is open.
  explicit FileHandle(Handle handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  FileHandle& operator=(FileHandle other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~FileHandle() { close(); }

  // `mode` is made of machine::open_mode values.
  static Result<FileHandle> open(std::string_view path, u8 mode = machine::open_mode::kRead);
  // For reading and writing. The first empties a file that exists, the second answers file_exists.
  static Result<FileHandle> create(std::string_view path, u16 attributes = 0);
  static Result<FileHandle> create_new(std::string_view path, u16 attributes = 0);

  explicit operator bool() const { return handle_.has_value(); }
  // Once the file is closed, a handle that DOS refuses.
  Handle get() const { return handle_.value_or(0xFFFF); }
  // Whoever has written should ask: a server may report a failure only now.
  Error close();

  // Fewer bytes than asked at the file's end.
  Result<std::size_t> read(machine::Bytes buffer) const;
  // All of it, or else disk_full. No bytes change nothing.
  Error write(machine::ConstBytes data) const;
  Result<u32> seek(i32 distance, Origin origin = Origin::start) const;
  // Makes the file end at its pointer.
  Error truncate() const;

 private:
  std::optional<Handle> handle_;
};

}  // namespace platform
