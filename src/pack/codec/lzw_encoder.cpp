#include "pack/codec/lzw_encoder.h"

#include <cstring>

namespace pack {
namespace {

using namespace lzw;

constexpr unsigned kEndOfChain = 0;
// The table always grows to this size. Beyond it, it grows only while the data shrinks by less
// than kGoodRatio, and stays as it is from the first partial clear on.
constexpr unsigned kSmallestFullTable = 1024;
constexpr unsigned kGoodRatio = 2;

class ByteReader {
 public:
  explicit ByteReader(const Source& source) : source_(source) {}

  bool get(u8& byte) {
    if (next_ == end_) [[unlikely]] {
      const machine::ConstBytes piece = source_();
      if (piece.empty()) return false;
      next_ = piece.data(), end_ = next_ + piece.size(), fetched_ += piece.size();
    }
    byte = u8(*next_++);
    return true;
  }
  u64 count() const { return fetched_ - (end_ - next_); }

 private:
  const Source& source_;
  const std::byte* next_ = nullptr;
  const std::byte* end_ = nullptr;
  u64 fetched_ = 0;
};

class CodeWriter {
 public:
  CodeWriter(machine::Bytes block, u32 limit, const Sink& sink)
      : block_(block), limit_(limit), sink_(sink) {}

  void PutCode(unsigned code) {
    while (code >> width_) [[unlikely]] {
        escape(kWiden);
        ++width_;
      }
    put(code);
  }
  void escape(unsigned action) { put(kEscape), put(action); }

  // Called after every few codes; false when the work is to be given up.
  bool drain() { return fill_ < block_.size() - kSlack || flush(); }
  std::optional<u32> finish() {
    fill_ += bit_count_ != 0;
    return flush() ? std::optional(u32(flushed_)) : std::nullopt;
  }
  // Of whole bytes.
  u64 count() const { return flushed_ + fill_; }

 private:
  static constexpr std::size_t kSlack = 64;  // more than is ever put between two drains

  void put(unsigned code) {
    bits_ |= code << bit_count_;
    bit_count_ += width_;
    std::memcpy(block_.data() + fill_, &bits_, sizeof bits_);
    fill_ += bit_count_ / 8;
    bits_ >>= bit_count_ & ~7U;
    bit_count_ %= 8;
  }
  bool flush() {
    if (count() > limit_ || !sink_(block_.first(fill_))) return false;
    flushed_ += fill_, fill_ = 0;
    block_[0] = std::byte(bits_);
    return true;
  }

  machine::Bytes block_;
  u32 limit_;
  const Sink& sink_;
  std::size_t fill_ = 0;
  u64 flushed_ = 0;
  u32 bits_ = 0;
  unsigned bit_count_ = 0;
  unsigned width_ = kMinWidth;
};

}  // namespace

// Each look-up waits for the parent that the last one found, so only the byte is multiplied.
inline unsigned LzwEncoder::bucket_of(unsigned parent, u8 byte) {
  return parent ^ (byte * 0x9E3779B1U >> (32 - std::countr_zero(kBuckets)));
}

inline unsigned LzwEncoder::find(unsigned parent, u8 byte) const {
  unsigned code = chains_[bucket_of(parent, byte)];
  while (code != kEndOfChain && bytes_[code] != byte) code = next_[code];
  return code;
}

inline void LzwEncoder::add(unsigned code, unsigned parent, u8 byte) {
  u16& chain = chains_[bucket_of(parent, byte)];
  parents_[code] = u16(parent);
  bytes_[code] = byte;
  next_[code] = chain;
  chain = u16(code);
}

// Answers the position of the first free code.
unsigned LzwEncoder::partial_clear(unsigned table_limit) {
  const unsigned first =
      free_.free_leaves(table_limit, [this](unsigned code) { return parents_[code]; });
  for (unsigned position = table_limit; position-- > first;) {
    const unsigned code = free_[position];
    u16* link = &chains_[bucket_of(parents_[code], bytes_[code])];
    while (*link != code) link = &next_[*link];
    *link = next_[code];
  }
  return first;
}

std::optional<u32> LzwEncoder::LzwEncode(const Source& source, u32 limit, const Sink& sink) {
  chains_.fill(kEndOfChain);
  free_.reset();
  unsigned position = kFirstString;
  unsigned table_limit = kSmallestFullTable;
  bool may_grow = true;
  ByteReader input(source);
  CodeWriter output(block_, limit, sink);

  u8 byte = 0;
  if (!input.get(byte)) return 0;
  unsigned string = byte;
  while (input.get(byte)) {
    if (const unsigned longer = find(string, byte); longer != kEndOfChain) {
      string = longer;
      continue;
    }
    output.PutCode(string);
    if (!output.drain()) return std::nullopt;
    add(free_[position++], string, byte);

    while (position == table_limit) [[unlikely]] {
        may_grow = may_grow && table_limit < kCodes && input.count() < kGoodRatio * output.count();
        if (may_grow) {
          table_limit *= 2;
          break;
        }
        // The byte goes out alone, so that the decoder has defined every code before the clear and
        // the next string's parent is none that the clear frees.
        const u8 parent = byte;
        output.PutCode(parent);
        output.escape(kPartialClear);
        if (!output.drain()) return std::nullopt;
        position = partial_clear(table_limit);
        if (!input.get(byte)) return output.finish();
        add(free_[position++], parent, byte);
      }
    string = byte;
  }
  output.PutCode(string);
  return output.finish();
}

}  // namespace pack
