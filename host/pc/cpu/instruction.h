// A look at an instruction before the emulator gets it, for those that it would get wrong.
#pragma once

#include "machine/bytes.h"

namespace pc {

struct Instruction {
  static constexpr std::size_t kLongest = 15;
  static constexpr std::size_t kLookAhead = kLongest + 2;

  enum class Kind {
    ordinary,
    invalid,
    no_code,  // a stretch of zeros
    endless_jump,
    halt,
    coprocessor,
    signed_divide_16,
    signed_divide_32,
    halve_signed,  // SAR by 1
    shift_by_cl,   // also rotations; not of CL or CX itself
  };

  Kind kind = Kind::ordinary;
  u16 length = 0;         // known for the coprocessor's only
  u8 longest_shift = 31;  // one that is longer has the same result
};

// `code` holds kLookAhead bytes.
Instruction classify(std::span<const u8> code);

}  // namespace pc
