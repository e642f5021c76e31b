// The large blocks through which streams move. They come straight from DOS, so that DOS reads and
// writes them in place, and a reserve is always left for whoever allocates next.
#pragma once

#include "machine/dos_memory.h"

namespace pack {

// It frees itself. Its users work with whatever size was granted, be it 16 bytes.
class WorkBuffer {
 public:
  enum class Mode {
    plain,   // all of it is for input
    triple,  // three times the size: one third for input, two for output
  };
  static constexpr u32 kLargestPlain = 0xFFFF;
  static constexpr u32 kLargestTriple = kLargestPlain / 3;

  // A smaller block when memory is short. None when only the reserve is free, when the chain of
  // blocks is broken, or when `size` is above the largest.
  static WorkBuffer AllocWorkBuffer(u32 size, Mode mode);

  explicit operator bool() const { return bool(memory_); }
  machine::Bytes input() const { return memory_.bytes().first(input_size_); }
  machine::Bytes output() const { return memory_.bytes().subspan(input_size_, output_size_); }

 private:
  machine::DosMemory memory_;
  std::size_t input_size_ = 0;
  std::size_t output_size_ = 0;
};

}  // namespace pack
