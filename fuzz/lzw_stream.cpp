// The streams of packed files, without a PC around them and so at many times the pace. The input is
// the size of the pieces, a length, and bytes that are taken both as a coded and as a plain stream.
#include <memory>

#include "pack/codec/lzw_decoder.h"
#include "pack/codec/lzw_encoder.h"
#include "support/target.h"

namespace fuzz {
namespace {

using namespace pack;

Source source_of(std::string_view& bytes, std::size_t piece_size) {
  return [&bytes, piece_size] { return machine::as_bytes(take(bytes, piece_size)); };
}

Sink sink_to(std::string& bytes) {
  return [&bytes](machine::ConstBytes piece) { return bytes += machine::as_text(piece), true; };
}

std::string encoded(std::string_view plain, std::size_t piece_size) {
  static const auto encoder = std::make_unique<LzwEncoder>();
  std::string coded;
  const auto size = encoder->LzwEncode(source_of(plain, piece_size), UINT32_MAX, sink_to(coded));
  require(size == coded.size(), "the encoder has miscounted");
  return coded;
}

// As much as there is of it.
std::string decoded(std::string_view coded, u32 length, std::size_t piece_size) {
  static const auto decoder = std::make_unique<LzwDecoder>();
  std::vector<std::byte> block(piece_size);
  std::string plain;
  const bool whole =
      decoder->LzwDecode(source_of(coded, piece_size), length, block, sink_to(plain));
  require(whole ? plain.size() == length : plain.size() <= length, "the length is not kept");
  return plain;
}

}  // namespace

// The longest fills the table, so that its stream holds a clear.
std::vector<std::string> seeds() {
  std::vector<std::string> inputs;
  for (const std::size_t size : {40, 1500, 9000}) {
    std::string plain(20, 'a');
    for (u32 random = 1; plain.size() < size; random *= 69069) plain += char(random >> 24);
    inputs.push_back('\xFF' + text_of(machine::le16(u16(size))) + encoded(plain, size));
  }
  return inputs;
}

void run(std::string_view input) {
  const std::size_t piece_size = 1 + take_byte(input);
  const u16 length = take_word(input);
  decoded(input, length, piece_size);
  require(decoded(encoded(input, piece_size), u32(input.size()), piece_size) == input,
          "a stream does not come back as it was");
}

}  // namespace fuzz
