#include "pack/codec/crc32.h"

#include <array>
#include <utility>

namespace pack {
namespace {

constexpr u32 kReflectedPolynomial = 0xEDB88320;
constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<u32, 256>, kSlices>;

// Table n holds what a byte adds when n more bytes follow it, so that the look-ups for a whole
// slice do not wait for one another.
constexpr Tables BuildCrcTable() {
  Tables tables{};
  for (u32 byte = 0; byte < 256; ++byte) {
    u32 crc = byte;
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? kReflectedPolynomial : 0);
      table[byte] = crc;
    }
  }
  return tables;
}
constexpr Tables kTables = BuildCrcTable();

template <std::size_t... i>
u32 add_slice(u32 state, const std::byte* slice, std::index_sequence<i...>) {
  const auto index = [&](std::size_t n) { return u8(u8(slice[n]) ^ (n < 4 ? state >> 8 * n : 0)); };
  return (kTables[kSlices - 1 - i][index(i)] ^ ...);
}

}  // namespace

void Crc32::add(machine::ConstBytes bytes) {
  u32 state = state_;
  for (; bytes.size() >= kSlices; bytes = bytes.subspan(kSlices)) {
    state = add_slice(state, bytes.data(), std::make_index_sequence<kSlices>{});
  }
  for (const std::byte byte : bytes) state = state >> 8 ^ kTables[0][u8(state ^ u8(byte))];
  state_ = state;
}

}  // namespace pack
