// The LZW decoder. No input can make it overrun or run on.
#pragma once

#include "pack/codec/lzw.h"

namespace pack {

// The tables for one stream at a time. They take about 130 KB, so keep one on the heap.
class LzwDecoder {
 public:
  // Decodes until `length` bytes are out, which `sink` is given in pieces that are gathered in
  // `block`; that may have any size but none. True when exactly that many came: false when the
  // source ends early, is damaged or runs past the length, or when the sink stops the work.
  bool LzwDecode(const Source& source, u32 length, machine::Bytes block, const Sink& sink);

 private:
  // The end of a string: up to seven bytes, and their number in the top byte. Most strings are no
  // longer than that, and are put out with one store. Zero for a code that is free.
  using Tail = u64;

  void reset();
  void add(unsigned code, unsigned parent, u8 byte);
  machine::ConstBytes expand(unsigned code);
  unsigned partial_clear(unsigned end);

  std::array<Tail, lzw::kCodes> tails_;
  std::array<u16, lzw::kCodes> stems_;  // the code of what precedes the tail
  std::array<u16, lzw::kCodes> parents_;
  lzw::FreeCodes free_;
  unsigned touched_ = lzw::kCodes;  // from this code on, the tables are as reset() leaves them
  std::array<std::byte, lzw::kCodes + 2 * sizeof(Tail)> stack_;
};

}  // namespace pack
