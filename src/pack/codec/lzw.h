// What the LZW encoder and decoder agree on. The coding is that of ZIP's method 1.
//
// Codes are 9 to 13 bits wide and are packed lowest bit first. Codes below 256 are single bytes,
// and each code that follows another defines a new string: the earlier code's and the first byte of
// its own. There is no code for the end: the decoder is told the length.
#pragma once

#include <array>
#include <bit>
#include <numeric>

#include "pack/codec/stream.h"

namespace pack::lzw {

constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 13;
constexpr unsigned kCodes = 1 << kMaxWidth;
constexpr unsigned kFirstString = 257;

// The escape names no string, so the tables use it for "none". One of the two below follows it.
constexpr u16 kEscape = 256;
constexpr u16 kNone = kEscape;
constexpr unsigned kWiden = 1;
constexpr unsigned kPartialClear = 2;

static_assert(std::endian::native == std::endian::little, "bits and bytes move a word at a time");

// The order in which both sides hand out codes: always the lowest that is free.
//
// Position n of the list holds code n at first. A partial clear puts the codes that it frees just
// before the first position that was never reached, so a cursor runs through them and then on.
class FreeCodes {
 public:
  // Up to position `end`; the rest must be as at first.
  void reset(unsigned end = kCodes) { std::iota(codes_.data(), codes_.data() + end + 1, u16{0}); }
  // kCodes at position kCodes.
  u16 operator[](unsigned position) const { return codes_[position]; }

  // Frees each code below `end` that is no other's parent. Answers the position of the first; the
  // last is at end - 1.
  template <class ParentOf>
  unsigned free_leaves(unsigned end, ParentOf parent_of) {
    std::fill_n(is_leaf_.begin(), end, true);
    for (unsigned code = kFirstString; code < end; ++code) is_leaf_[parent_of(code)] = false;
    unsigned position = end;
    for (unsigned code = end - 1; code >= kFirstString; --code) {
      codes_[position - 1] = u16(code);  // kept only for a leaf: a branch here is a coin toss
      position -= is_leaf_[code];
    }
    return position;
  }

 private:
  std::array<u16, kCodes + 1> codes_;
  std::array<bool, kCodes> is_leaf_;
};

}  // namespace pack::lzw
