// A look at an instruction before the emulator gets it, for those that it must not be given.
#pragma once

#include "machine/bytes.h"

namespace pc {

struct Instruction {
  static constexpr std::size_t kLongest = 15;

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
  };

  Kind kind = Kind::ordinary;
  u16 length = 0;  // known for the coprocessor's only
};

// `code` holds more than kLongest bytes.
Instruction classify(std::span<const u8> code);

}  // namespace pc
