// Reading a file in large pieces. On a server's drive every DOS call is a round trip.
#pragma once

#include "pack/codec/stream.h"
#include "platform/runtime/file_handle.h"

namespace pack {

// An open file of known size that is read by position. The first DOS error sticks, so a read that
// comes short without one has met the file's end and nothing else.
class InputFile {
 public:
  InputFile() = default;
  InputFile(platform::FileHandle handle, u32 size) : handle_(std::move(handle)), size_(size) {}

  // The part of `buffer` that was filled: none at the end or after an error.
  machine::ConstBytes read_at(u64 position, machine::Bytes buffer);
  u32 size() const { return size_; }
  machine::Error error() const { return error_; }
  machine::Error close() { return handle_.close(); }

 private:
  platform::FileHandle handle_;
  u32 size_ = 0;
  u64 pointer_ = 0;
  machine::Error error_ = machine::Error::none;
};

// A position in such a file, with what was read ahead of it. A file may have several.
class Window {
 public:
  Window(InputFile& file, machine::Bytes buffer) : file_(&file), buffer_(buffer) {}

  // Any position will do, also one beyond the file's end.
  void seek(u64 position) { position_ = position; }
  void skip(u64 count) { position_ += count; }
  u64 position() const { return position_; }

  // Some of the next `limit` bytes, in place; none at the file's end or after an error.
  machine::ConstBytes next(u64 limit);
  bool read(machine::Bytes bytes);
  // What lies between the position and `end`, piece by piece.
  Source up_to(u64 end) {
    return [this, end] { return next(end - position_); };
  }

 private:
  InputFile* file_;
  machine::Bytes buffer_;
  machine::ConstBytes held_;
  u64 held_from_ = 0;
  u64 position_ = 0;
};

}  // namespace pack
