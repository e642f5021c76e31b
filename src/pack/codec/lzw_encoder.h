// The LZW encoder. The same data always gives the same bytes, however it is cut into pieces.
#pragma once

#include <optional>

#include "pack/codec/lzw.h"

namespace pack {

// The tables for one stream at a time. They take about 130 KB, so keep one on the heap.
class LzwEncoder {
 public:
  // Codes all of `source`, and answers the number of bytes that `sink` was given. Nothing when the
  // sink stopped the work, or when the result would be longer than `limit`: the sink is never
  // given more than that.
  std::optional<u32> LzwEncode(const Source& source, u32 limit, const Sink& sink);

 private:
  // For one byte, each parent has a bucket of its own, so the byte alone tells the strings of one
  // bucket apart, and a look-up reads only a small table besides the chains.
  static constexpr unsigned kBuckets = 1 << 15;
  static_assert(kBuckets >= lzw::kCodes);

  static unsigned bucket_of(unsigned parent, u8 byte);
  unsigned find(unsigned parent, u8 byte) const;
  void add(unsigned code, unsigned parent, u8 byte);
  unsigned partial_clear(unsigned table_limit);

  // A string may be defined twice. Each chain runs from new to old, so that the newer one is found,
  // and the older one again once that is cleared.
  std::array<u16, kBuckets> chains_;
  std::array<u16, lzw::kCodes> next_;
  std::array<u16, lzw::kCodes> parents_;
  std::array<u8, lzw::kCodes> bytes_;
  lzw::FreeCodes free_;
  std::array<std::byte, 4096> block_;
};

}  // namespace pack
