// Writing a packed file in large pieces.
//
// A record is known only after its data, and a stream may have to be written again. Both are done
// in the buffer whenever the entry fits there, so a small entry costs no DOS call of its own.
#pragma once

#include <string_view>
#include <vector>

#include "pack/failure.h"
#include "platform/runtime/file_handle.h"

namespace pack {

// What a failed write into one part of the file is reported as. A failed seek there is file_error.
struct Part {
  Reason reason;
  Detail detail;
};

// The first failure sticks, and later calls do nothing. It is put down to the part that holds the
// first byte that was not written: one DOS call never writes into two parts, so a call that fails
// fails for its own part alone, as it would if each part were written by itself.
class OutputFile {
 public:
  // The file's pointer is at `position`, where `first` begins. The buffer is the caller's.
  OutputFile(platform::FileHandle handle, u32 position, machine::Bytes buffer, Part first)
      : handle_(std::move(handle)),
        buffer_(buffer),
        buffered_from_(position),
        pointer_(position),
        parts_{{position, first}} {}

  // The bytes written from here on are of `part`.
  void begin(Part part);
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
  const Failure& failure() const { return failure_; }
  // Without a flush.
  machine::Error close() { return handle_.close(); }

 private:
  struct Start {
    u32 position;
    Part part;
  };

  void write_at(u32 position, machine::ConstBytes bytes);
  void fail(machine::Error error, u32 position, bool seeking = false);
  const Part& part_at(u32 position) const;
  u32 end_of_part(u32 position) const;

  platform::FileHandle handle_;
  machine::Bytes buffer_;
  std::size_t fill_ = 0;
  u32 buffered_from_;
  u32 pointer_;
  std::vector<Start> parts_;  // in the order of their positions
  Failure failure_;
};

}  // namespace pack
