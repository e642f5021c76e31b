// A block of conventional memory, for what DOS or NETBIOS must see. It frees itself.
#pragma once

#include <utility>

#include "machine/dos.h"
#include "machine/dos_structures.h"

namespace machine {

class DosMemory {
 public:
  DosMemory() = default;
  // `size` bytes, not cleared; no block when DOS cannot give that much.
  explicit DosMemory(std::size_t size) {
    if (size >= kMemorySize - kParagraph) return;
    Registers r{.ax = function(Function::allocate), .bx = u16(paragraphs(size))};
    if (!failed(call_dos(r))) segment_ = r.ax, size_ = size;
  }
  DosMemory(DosMemory&& other) noexcept
      : segment_(std::exchange(other.segment_, 0)), size_(std::exchange(other.size_, 0)) {}
  DosMemory& operator=(DosMemory other) noexcept {
    std::swap(segment_, other.segment_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~DosMemory() {
    Registers r{.ax = function(Function::free), .es = segment_};
    if (segment_ != 0) call_dos(r);
  }

  explicit operator bool() const { return segment_ != 0; }
  FarPtr address() const { return far_ptr(segment_); }
  Bytes bytes() const { return memory(address(), size_); }
  // Gives the block up to the program: DOS takes it back when that ends.
  FarPtr release() { return size_ = 0, far_ptr(std::exchange(segment_, 0)); }

 private:
  u16 segment_ = 0;
  std::size_t size_ = 0;
};

}  // namespace machine
