// Writing a packed file in large pieces.
//
// A record is known only after its data, and a stream may have to be written again. Both are done
// in the buffer whenever the entry fits there, so a small entry costs no DOS call of its own.
#pragma once

#include <string_view>

#include "platform/runtime/file_handle.h"

namespace pack {

// The first DOS error sticks, and later calls do nothing.
class OutputFile {
 public:
  // The file's pointer is at `position`. The buffer is the caller's.
  OutputFile(platform::FileHandle handle, u32 position, machine::Bytes buffer)
      : handle_(std::move(handle)), buffer_(buffer), buffered_from_(position), pointer_(position) {}

  bool write(machine::ConstBytes bytes);
  bool write(std::string_view text) { return write(machine::as_bytes(text)); }
  // Lets the next `size` bytes lie in the buffer together, if any buffer's worth can.
  void keep_together(u64 size);
  // Replaces bytes that were written before.
  void patch(u32 position, machine::ConstBytes bytes);
  // Goes back. The file is not cut, so the caller writes at least as much again.
  void rewind(u32 position);
  u32 position() const { return buffered_from_ + u32(fill_); }

  bool flush();
  machine::Error error() const { return error_; }
  // Without a flush.
  machine::Error close() { return handle_.close(); }

 private:
  void write_at(u32 position, machine::ConstBytes bytes);

  platform::FileHandle handle_;
  machine::Bytes buffer_;
  std::size_t fill_ = 0;
  u32 buffered_from_;
  u32 pointer_;
  machine::Error error_ = machine::Error::none;
};

}  // namespace pack
