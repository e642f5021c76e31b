#include "pack/codec/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pack {
namespace {

using namespace lzw;

constexpr unsigned kLongestTail = 7;
constexpr u64 kOneByteLong = u64{1} << 8 * kLongestTail;
constexpr unsigned length_of(u64 tail) { return unsigned(tail >> 8 * kLongestTail); }

class CodeReader {
 public:
  explicit CodeReader(const Source& source) : source_(source) {}

  bool get(unsigned& code) {
    if (end_ - next_ >= std::ptrdiff_t{sizeof bits_}) [[likely]] {
      // Bits beyond the count are those of the next byte, so taking them twice does no harm.
      u64 word = 0;
      std::memcpy(&word, next_, sizeof word);
      bits_ |= word << bit_count_;
      next_ += (63 - bit_count_) / 8;
      bit_count_ |= 56;
    }
    for (; bit_count_ < width_; bit_count_ += 8) [[unlikely]] {
        if (next_ == end_) {
          const machine::ConstBytes piece = source_();
          if (piece.empty()) return false;
          next_ = piece.data(), end_ = next_ + piece.size();
        }
        bits_ |= u64(*next_++) << bit_count_;
      }
    code = unsigned(bits_) & ((1U << width_) - 1);
    bits_ >>= width_, bit_count_ -= width_;
    return true;
  }
  void widen() { width_ = std::min(width_ + 1, kMaxWidth); }

 private:
  const Source& source_;
  const std::byte* next_ = nullptr;
  const std::byte* end_ = nullptr;
  u64 bits_ = 0;
  unsigned bit_count_ = 0;
  unsigned width_ = kMinWidth;
};

// Gathers the output. The block is cut to what the stream still lacks, so that one comparison
// guards against both their ends.
class Output {
 public:
  Output(machine::Bytes block, u32 length, const Sink& sink)
      : block_(block.data()), next_(block_), lacking_(length), sink_(sink) {
    end_ = block_ + std::min<std::size_t>(block.size(), length);
  }

  bool complete() const { return lacking_ == 0; }
  // When this holds, a tail can neither overrun the block nor fill it.
  bool has_room_for_tail() const { return room() >= sizeof(u64); }
  void put_tail(u64 tail) {
    std::memcpy(next_, &tail, sizeof tail);
    next_ += length_of(tail);
  }
  bool put(machine::ConstBytes bytes) {
    while (!bytes.empty()) {
      if (complete()) return false;
      const std::size_t size = std::min(bytes.size(), room());
      next_ = std::copy_n(bytes.data(), size, next_);
      bytes = bytes.subspan(size);
      if (next_ == end_ && !flush()) return false;
    }
    return true;
  }

 private:
  std::size_t room() const { return end_ - next_; }
  bool flush() {
    const std::size_t size = end_ - block_;
    lacking_ -= size;
    next_ = block_, end_ = block_ + std::min(size, lacking_);
    return sink_({block_, size});
  }

  std::byte* block_;
  std::byte* next_;
  std::byte* end_;
  std::size_t lacking_;
  const Sink& sink_;
};

}  // namespace

// Most streams use a small part of the tables, and clearing the whole took a third of their time.
void LzwDecoder::reset() {
  const unsigned end = std::exchange(touched_, kCodes);
  std::fill_n(tails_.begin(), end, 0);
  for (unsigned byte = 0; byte < kEscape; ++byte) tails_[byte] = kOneByteLong | byte;
  std::fill_n(stems_.begin(), end, kNone);
  free_.reset(end);
}

// A parent that a clear has just freed has no tail to go on from. It becomes the stem, and so
// stands for whatever it means when the string is used.
inline void LzwDecoder::add(unsigned code, unsigned parent, u8 byte) {
  const Tail tail = tails_[parent];
  const unsigned length = length_of(tail);
  const bool extends = length - 1 < kLongestTail - 1;
  const u16 stem = stems_[parent];
  tails_[code] = kOneByteLong + (extends ? tail + (Tail{byte} << 8 * length) : byte);
  stems_[code] = extends ? stem : u16(parent);
  parents_[code] = u16(parent);
}

// The whole string; an empty one when its stems lead to a free code or in a circle.
inline machine::ConstBytes LzwDecoder::expand(unsigned code) {
  std::size_t start = stack_.size();
  do {
    const unsigned length = length_of(tails_[code]);
    if (length == 0 || start < sizeof(Tail)) return {};
    const Tail at_the_top = tails_[code] << 8 * (sizeof(Tail) - length);
    std::memcpy(&stack_[start - sizeof(Tail)], &at_the_top, sizeof(Tail));
    start -= length;
    code = stems_[code];
  } while (code != kNone);
  return std::span(stack_).subspan(start);
}

// Answers the position of the first free code.
unsigned LzwDecoder::partial_clear(unsigned end) {
  const unsigned first = free_.free_leaves(end, [this](unsigned code) { return parents_[code]; });
  for (unsigned position = first; position < end; ++position) {
    tails_[free_[position]] = 0;
    parents_[free_[position]] = kNone;
  }
  return first;
}

bool LzwDecoder::LzwDecode(const Source& source, u32 length, machine::Bytes block,
                           const Sink& sink) {
  reset();
  unsigned position = kFirstString;
  unsigned ever_used = kFirstString;  // the codes below it; a clear need look at no others
  CodeReader input(source);
  Output output(block, length, sink);

  unsigned previous = 0;
  if (!input.get(previous)) return false;
  u8 first_byte = u8(previous);
  if (!output.put(expand(first_byte))) return false;

  for (unsigned code = 0; !output.complete();) {
    if (!input.get(code)) return false;
    if (code == kEscape) [[unlikely]] {
      if (!input.get(code)) return false;
      if (code == kWiden) input.widen();
      ever_used = std::max(ever_used, position);
      if (code == kPartialClear) position = partial_clear(ever_used);
      continue;
    }
    // A code may be used one step before it is defined: it then begins as the last string did.
    const unsigned defined = free_[position];
    if (code == defined) [[unlikely]]
      add(code, previous, first_byte);

    const Tail tail = tails_[code];
    if (tail != 0 && stems_[code] == kNone && output.has_room_for_tail()) [[likely]] {
      output.put_tail(tail);
      first_byte = u8(tail);
    } else {
      const machine::ConstBytes string = expand(code);
      if (string.empty() || !output.put(string)) return false;
      first_byte = u8(string.front());
    }
    if (defined < kCodes) add(defined, previous, first_byte), ++position;
    previous = code;
  }
  touched_ = std::max(ever_used, position);
  return true;
}

}  // namespace pack
