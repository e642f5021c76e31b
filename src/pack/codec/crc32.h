// The CRC-32 of IEEE 802.3.
#pragma once

#include "machine/bytes.h"

namespace pack {

class Crc32 {
 public:
  void add(machine::ConstBytes bytes);
  u32 value() const { return ~state_; }

 private:
  u32 state_ = 0xFFFFFFFF;
};

}  // namespace pack
