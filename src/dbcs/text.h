// Searching, comparing and cutting text in which some characters take two bytes.
//
// A text is always read from its start: a lead byte and the byte after it are one character, and
// that second byte may have any value, a backslash's or a letter's included. A lead byte that ends
// the text stands alone. Which bytes lead is settled by _INITDBCS (dbcs/library.h), which every
// program calls first; until then none does.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dbcs/library.h"

namespace dbcs {

constexpr std::size_t npos = std::string_view::npos;

enum class ByteClass : u8 { single, lead, trail };

inline bool is_lead_byte(char byte) { return __DBCS_TYPE[u8(byte)] != 0; }
// Whether the country has double-byte characters.
inline bool double_byte_mode() { return __DBCS_CP != 0; }

// The bytes, one or two, of the character that begins at `position`.
inline std::string_view character_at(std::string_view text, std::size_t position) {
  return text.substr(position, is_lead_byte(text[position]) ? 2 : 1);
}
// Beyond the text every byte is single.
ByteClass byte_class(std::string_view text, std::size_t position);

// Each answers the position of a match that begins a character, or npos. `from` is the start of a
// character. Nothing is found in an empty text.
std::size_t find(std::string_view text, char wanted, std::size_t from = 0);
std::size_t find(std::string_view text, std::string_view wanted, std::size_t from = 0);
std::size_t find_last(std::string_view text, char wanted);
std::size_t find_any(std::string_view text, std::string_view characters, std::size_t from = 0);
std::size_t find_last_any(std::string_view text, std::string_view characters);

// Whether the last character is this single byte, and not a double-byte one that ends in its value.
bool ends_with(std::string_view text, char last);
inline bool ends_with_backslash(std::string_view text) { return ends_with(text, '\\'); }

// The longest head of at most `size` bytes that splits no character.
std::string_view cut(std::string_view text, std::size_t size);

// Only the single-byte letters A to Z have a case.
void make_upper(std::span<char> text);
std::string to_upper(std::string_view text);
// -1, 0 or 1, by the unsigned bytes with the letters in lower case.
int compare_ignoring_case(std::string_view left, std::string_view right);
inline bool equal_ignoring_case(std::string_view left, std::string_view right) {
  return compare_ignoring_case(left, right) == 0;
}

}  // namespace dbcs
