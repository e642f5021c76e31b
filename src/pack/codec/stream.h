// A stream of bytes moves in pieces, from a source to a sink, and is never held whole.
#pragma once

#include <functional>

#include "machine/bytes.h"

namespace pack {

// Answers the next piece, which holds until the next call; an empty one at the end.
using Source = std::function<machine::ConstBytes()>;
// Takes the next piece; false stops the work.
using Sink = std::function<bool(machine::ConstBytes)>;

// The stored form of a stream. Answers the number of bytes that the sink took.
inline u64 copy_stream(const Source& source, const Sink& sink) {
  u64 count = 0;
  for (auto piece = source(); !piece.empty() && sink(piece); piece = source()) {
    count += piece.size();
  }
  return count;
}

}  // namespace pack
