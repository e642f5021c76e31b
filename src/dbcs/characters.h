// What the library's functions share: characters as arguments, sets of them, and case.
#pragma once

#include <bitset>

#include "dbcs/text.h"

namespace dbcs {

constexpr char kBlank = ' ';

// Whether the last byte is a lead byte, so that its character goes on beyond `text`.
inline bool ends_in_half(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) i += is_lead_byte(text[i]) ? 2 : 1;
  return i > text.size();
}

// A string up to its terminator, of which at most `limit` bytes are read.
inline std::string_view at_most(const char* string, std::size_t limit) {
  std::size_t size = 0;
  while (size < limit && string[size] != '\0') ++size;
  return {string, size};
}

// A character argument, in either of the two forms in which callers pass one.
class Character {
 public:
  explicit Character(i16 value) {
    const char high = char(u16(value) >> 8);
    is_double_ = is_lead_byte(high);
    bytes_[0] = is_double_ ? high : char(value);
    bytes_[1] = char(value);
  }
  explicit Character(const char* bytes) : is_double_(is_lead_byte(bytes[0])) {
    std::copy_n(bytes, size(), bytes_);
  }

  std::size_t size() const { return is_double_ ? 2 : 1; }
  std::string_view bytes() const { return {bytes_, size()}; }
  bool is_terminator() const { return bytes_[0] == '\0'; }

  // Where it first and last stands in `text`, or npos.
  std::size_t first_in(std::string_view text) const {
    return is_double_ ? find(text, bytes()) : find(text, bytes_[0]);
  }
  std::size_t last_in(std::string_view text) const {
    return is_double_ ? find_last_any(text, bytes()) : find_last(text, bytes_[0]);
  }
  // Repeats it over `count` bytes, a whole number of times, and answers how many bytes that took.
  std::size_t repeat(char* to, std::size_t count) const {
    count -= count % size();
    for (std::size_t i = 0; i < count; ++i) to[i] = bytes_[i % size()];
    return count;
  }

 private:
  char bytes_[2] = {};
  bool is_double_;
};

// The characters of a text. A single byte is tested in one look-up, and most double-byte
// characters that are absent in two.
class CharacterSet {
 public:
  explicit CharacterSet(std::string_view characters) : characters_(characters) {
    for (std::size_t i = 0; i < characters.size();) {
      const std::string_view character = character_at(characters, i);
      if (character.size() == 1) {
        singles_[u8(character[0])] = true;
      } else {
        leads_[u8(character[0])] = true;
        trails_[u8(character[1])] = true;
      }
      i += character.size();
    }
  }

  bool holds(std::string_view character) const {
    if (character.size() == 1) return singles_[u8(character[0])];
    return leads_[u8(character[0])] && trails_[u8(character[1])] &&
           find(characters_, character) != npos;
  }

 private:
  std::string_view characters_;
  std::bitset<256> singles_;
  std::bitset<256> leads_;
  std::bitset<256> trails_;
};

constexpr char upper(char byte) {
  return byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
}
constexpr char lower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte;
}

inline void map_single_bytes(std::span<char> text, char (*map)(char)) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(text[i])) {
      ++i;
    } else {
      text[i] = map(text[i]);
    }
  }
}

inline char pad_or_blank(const char* pad) { return pad != nullptr ? *pad : kBlank; }

// As in the C library, a search answers a pointer that may be written through.
inline char* pointer_to(const char* text, std::size_t position) {
  return position == npos ? nullptr : const_cast<char*>(text) + position;
}

}  // namespace dbcs
