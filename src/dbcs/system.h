// What the library needs of the system under it. The DOS programs link the implementation in dos/,
// the shared library the one in protected_mode/.
#pragma once

#include <array>

#include "machine/bytes.h"

namespace dbcs {

// Lead bytes from `first` to `last`. A list of them ends with two zeros.
struct Range {
  u8 first;
  u8 last;

  bool ends_list() const { return first == 0 && last == 0; }
};
using Ranges = std::array<Range, 85>;

// Those of the current country; none when the system cannot tell.
Ranges current_ranges();

// Where the calling thread's tokenizer stopped; null before its first call.
char*& continuation();

}  // namespace dbcs
