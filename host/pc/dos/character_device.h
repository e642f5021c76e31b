// What lies behind a device name such as CON, and behind the handles that are open on it.
#pragma once

#include "machine/bytes.h"

namespace pc::dos {

// As it stands this is NUL: it has nothing to read and swallows what is written.
class CharacterDevice {
 public:
  virtual ~CharacterDevice() = default;
  // Answers how many bytes it gave; 0 is the end of the input.
  virtual std::size_t read(machine::Bytes /*buffer*/) { return 0; }
  virtual void write(machine::ConstBytes /*data*/) {}
  // Whether a read would give something without waiting.
  virtual bool input_ready() { return false; }
};

}  // namespace pc::dos
