#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "pack/codec/crc32.h"
#include "pack/codec/lzw_decoder.h"
#include "pack/codec/lzw_encoder.h"
#include "samples.h"
#include "support/command.h"
#include "support/files.h"
#include "support/zip.h"

namespace {

using machine::as_bytes;
using test::noise;
using test::prose;

constexpr u32 kNoLimit = 0xFFFFFFFF;

pack::Source in_pieces(std::string_view data, std::size_t size) {
  return [data, size]() mutable {
    const std::string_view piece = data.substr(0, size);
    data.remove_prefix(piece.size());
    return as_bytes(piece);
  };
}

pack::Sink onto(std::string& text) {
  return [&text](machine::ConstBytes piece) { return text += machine::as_text(piece), true; };
}

std::string encode(std::string_view data, std::size_t piece = 1000) {
  std::string stream;
  std::make_unique<pack::LzwEncoder>()->LzwEncode(in_pieces(data, piece), kNoLimit, onto(stream));
  return stream;
}

std::optional<std::string> decode(std::string_view stream, std::size_t length,
                                  std::size_t piece = 1000) {
  std::vector<std::byte> block(2 * piece);
  std::string data;
  const auto decoder = std::make_unique<pack::LzwDecoder>();
  const bool whole = decoder->LzwDecode(in_pieces(stream, piece), u32(length), block, onto(data));
  EXPECT_LE(data.size(), length);
  return whole ? std::optional(data) : std::nullopt;
}

struct Bits {
  void put(unsigned code) {
    for (unsigned i = 0; i < width; ++i, ++count) {
      if (count % 8 == 0) bytes += '\0';
      bytes.back() |= char((code >> i & 1) << count % 8);
    }
  }
  std::string bytes;
  std::size_t count = 0;
  unsigned width = 9;
};

std::string nine_bit_codes(std::initializer_list<unsigned> codes) {
  Bits bits;
  for (const unsigned code : codes) bits.put(code);
  return bits.bytes;
}

// The coding, done in the plainest way: a trie and a free list. It notes what the data led it to.
class Model {
 public:
  explicit Model(std::string_view data) : data_(data) {
    for (unsigned code = 257; code < 8192; ++code) free_.push_back(code);
    std::optional<unsigned> string = next();
    while (string) {
      const auto byte = next();
      if (const auto longer = byte ? child(*string, *byte) : std::nullopt) {
        string = longer;
      } else {
        write(*string);
        string = byte ? add(*string, *byte) : std::nullopt;
      }
    }
  }

  Bits out;
  std::set<unsigned> cleared_at;  // table limits
  bool defined_twice = false;

 private:
  std::optional<unsigned> next() {
    return taken_ < data_.size() ? std::optional<unsigned>(u8(data_[taken_++])) : std::nullopt;
  }
  std::optional<unsigned> child(unsigned parent, unsigned byte) const {
    for (const unsigned code : children_[parent]) {
      if (bytes_[code] == byte) return code;
    }
    return std::nullopt;
  }
  void write(unsigned code) {
    for (; code >= 1U << out.width; ++out.width) out.put(256), out.put(1);
    out.put(code);
  }
  std::optional<unsigned> add(unsigned parent, unsigned byte) {
    defined_twice |= child(parent, byte).has_value();
    bytes_[free_.front()] = byte;
    children_[parent].push_front(free_.front());
    free_.pop_front();
    if (!free_.empty() && free_.front() != limit_) return byte;
    if (!free_.empty() && (taken_ / (out.count / 8) < 2 || limit_ < 1024)) return limit_ *= 2, byte;

    write(byte);
    free_.clear();
    for (unsigned code = 257; code < limit_; ++code) {
      if (children_[code].empty()) free_.push_back(code);
    }
    const auto freed = [&](unsigned code) { return std::ranges::binary_search(free_, code); };
    for (auto& children : children_) std::erase_if(children, freed);
    out.put(256), out.put(2);
    cleared_at.insert(limit_);
    const auto third = next();
    return third ? add(byte, *third) : std::nullopt;
  }

  std::string_view data_;
  std::size_t taken_ = 0;
  unsigned limit_ = 512;
  std::deque<unsigned> free_;
  std::vector<std::deque<unsigned>> children_{8192};
  std::vector<unsigned> bytes_ = std::vector<unsigned>(8192);
};

TEST(Crc32, IsTheStandardOneHoweverTheDataIsCut) {
  const std::string_view text = "The quick brown fox jumps over the lazy dog";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    pack::Crc32 crc;
    crc.add(as_bytes(text.substr(0, cut)));
    crc.add(as_bytes(text.substr(cut)));
    EXPECT_EQ(crc.value(), 0x414FA339);
  }
}

TEST(Lzw, GivesTheModelsBytesWhichUnzipAndWeDecode) {
  const std::map<std::string, std::string> samples{
      {"ONEBYTE", "x"},
      {"NOISE", noise(60000)},
      {"LETTERS", noise(150000, 20)},
      {"TWO", noise(40000, 2)},
      {"EIGHT", noise(40000, 8)},
      {"FEWWORDS", prose(60000, 30)},
      {"WORDS", prose(90000, 90)},
      {"CHANGING", prose(20000, 5) + noise(20000) + prose(20000)},
      {"ZEROS", std::string(700000, '\0')},  // a single leaf, so one clear follows another
  };
  std::vector<test::ZipMember> members;
  std::set<unsigned> cleared_at;
  unsigned widest = 0;
  bool defined_twice = false;
  for (const auto& [name, data] : samples) {
    SCOPED_TRACE(name);
    const Model model(data);
    cleared_at.insert(model.cleared_at.begin(), model.cleared_at.end());
    widest = std::max(widest, model.out.width), defined_twice |= model.defined_twice;
    for (const std::size_t piece : {1, 5, 21845}) {
      EXPECT_TRUE(encode(data, piece) == model.out.bytes) << piece;
      EXPECT_TRUE(decode(model.out.bytes, data.size(), piece) == data) << piece;
    }
    pack::Crc32 crc;
    crc.add(as_bytes(data));
    members.push_back({name, encode(data), u32(data.size()), crc.value()});
  }
  EXPECT_EQ(cleared_at, (std::set<unsigned>{1024, 2048, 4096, 8192}));
  EXPECT_EQ(widest, 13);
  EXPECT_TRUE(defined_twice);

  const test::TempFolder folder;
  test::write_file(folder / "streams.zip", test::zip_file(members));
  EXPECT_EQ(test::Command({"unzip", "-t", folder / "streams.zip"}).wait(), 0);
}

TEST(Lzw, MayEndAtAnyByteAroundAClear) {
  const std::string data = noise(12000, 2);
  std::size_t end = 2000;
  while (Model(data.substr(0, end + 500)).cleared_at.empty()) end += 500;
  for (std::size_t step = 256; step != 0; step /= 2) {
    if (Model(data.substr(0, end + step)).cleared_at.empty()) end += step;
  }
  for (std::size_t size = end - 2; size < end + 5; ++size) {
    const std::string head = data.substr(0, size);
    EXPECT_TRUE(encode(head) == Model(head).out.bytes) << size;
    EXPECT_TRUE(decode(encode(head), size) == head) << size;
  }
}

TEST(Lzw, GivesUpBeforeItPassesTheLimit) {
  const std::string data = noise(20000);
  const auto size = u32(encode(data).size());
  const auto encoder = std::make_unique<pack::LzwEncoder>();
  for (const u32 limit : {size, size - 1, size / 2}) {
    std::string stream;
    const auto result = encoder->LzwEncode(in_pieces(data, 999), limit, onto(stream));
    EXPECT_EQ(result, limit == size ? std::optional(size) : std::nullopt);
    EXPECT_LE(stream.size(), limit);
  }
}

TEST(Lzw, DecodesOddStreamsAndStopsAtDamagedOnes) {
  const struct {
    const char* what;
    std::string stream;
    std::size_t length;
    std::optional<std::string> data;
  } cases[] = {
      {"a code before its definition", nine_bit_codes({'a', 257, 258}), 6, "aaaaaa"},
      {"an unknown escape", nine_bit_codes({'a', 256, 7, 'b'}), 2, "ab"},
      {"codes after the end", nine_bit_codes({'a', 'b', 500}), 2, "ab"},
      // The clear frees 258, which 257 is then given as its parent; 258 comes back as "xy".
      {"a parent that is defined anew", nine_bit_codes({'a', 'b', 'c', 258, 256, 2, 'x', 'y', 257}),
       10, "abcbcxyxyx"},
      {"a free code that is not the next", nine_bit_codes({'a', 300}), 3, {}},
      {"its own parent", nine_bit_codes({'a', 'b', 257, 256, 2, 'x', 257}), 50000, {}},
      {"a string past the length", nine_bit_codes({'a', 257}), 2, {}},
      {"too few codes", nine_bit_codes({'a', 'b'}), 3, {}},
  };
  for (const auto& row : cases) EXPECT_EQ(decode(row.stream, row.length), row.data) << row.what;

  const std::string stream = encode(prose(30000, 30));
  for (std::size_t at = 0; at < stream.size(); at += 37) {
    std::string damaged = stream;
    damaged[at] ^= 0x55;
    EXPECT_TRUE(decode(damaged, 30000) != prose(30000, 30)) << at;
  }
}

}  // namespace
