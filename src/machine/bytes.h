// Integers of fixed width, and the fields from which byte-exact records are made.
//
// A record is a struct of these fields, bytes and character arrays. It has no padding and no
// alignment, so it can be laid over any bytes: a file's, a message's or real-mode memory.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i16 = std::int16_t;
using i32 = std::int32_t;

namespace machine {

using Bytes = std::span<std::byte>;
using ConstBytes = std::span<const std::byte>;

// An integer or enumeration as it is stored. It converts to and from its value.
template <class T, std::endian order>
class Stored {
 public:
  Stored() = default;
  constexpr Stored(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_[i] = u8(u64(value) >> shift(i));
  }
  constexpr operator T() const {
    u64 value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= u64{bytes_[i]} << shift(i);
    return static_cast<T>(value);
  }

 private:
  static constexpr std::size_t shift(std::size_t i) {
    return 8 * (order == std::endian::little ? i : sizeof(T) - 1 - i);
  }
  u8 bytes_[sizeof(T)];
};

template <class T>
using Little = Stored<T, std::endian::little>;
using le16 = Little<u16>;
using le32 = Little<u32>;
using be16 = Stored<u16, std::endian::big>;

// A text field of N bytes. Reading never leaves the field, whether or not it holds a NUL.
template <std::size_t N>
struct Text {
  char chars[N];

  // All N bytes.
  constexpr std::string_view whole() const { return {chars, N}; }
  // The bytes before the first NUL.
  constexpr std::string_view view() const { return whole().substr(0, whole().find('\0')); }
  // Stores as much of `text` as fits and fills the rest with `pad`.
  constexpr void fill(std::string_view text, char pad = '\0') {
    text = text.substr(0, N);
    std::fill(std::copy(text.begin(), text.end(), chars), chars + N, pad);
  }
  // Stores `text` with its NUL; false, with the field unchanged, when that does not fit.
  [[nodiscard]] constexpr bool assign(std::string_view text) {
    if (text.size() < N) fill(text);
    return text.size() < N;
  }
};

// Bytes of a record that we carry but do not interpret.
template <std::size_t N>
using Unused = std::array<std::byte, N>;

template <class T>
concept Record = std::is_trivially_copyable_v<T> && alignof(T) == 1;

template <Record T>
Bytes bytes_of(T& record) {
  return std::as_writable_bytes(std::span(&record, 1));
}
template <Record T>
ConstBytes bytes_of(const T& record) {
  return std::as_bytes(std::span(&record, 1));
}

inline ConstBytes as_bytes(std::string_view text) { return std::as_bytes(std::span(text)); }
inline std::string_view as_text(ConstBytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace machine
