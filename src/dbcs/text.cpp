/*
 * Searches, cuts and compares counted texts by whole characters, so that a trail byte is not taken
 * for a character of its own. A byte's value does not show which half it is, so the walks go
 * forward from the start of a character, even when the last match is wanted. The searches hand a
 * test to one of two shared walks, which try it at character starts; those for any of several
 * characters first build a CharacterSet. Comparing goes byte by byte instead, with a CaseFolder
 * for each side that remembers whether a lead byte came before.
 */
#include "dbcs/text.h"

#include "dbcs/characters.h"

namespace dbcs {
namespace {

// The first and the last start of a character at which `matches` holds.
template <class Predicate>
std::size_t first_where(std::string_view text, std::size_t from, Predicate matches) {
  // `from` must begin a character, or the walk may stay out of step.
  for (std::size_t i = from; i < text.size(); i += character_at(text, i).size()) {
    if (matches(i)) return i;
  }
  return npos;
}

template <class Predicate>
std::size_t last_where(std::string_view text, Predicate matches) {
  std::size_t last = npos;
  for (std::size_t i = 0; i < text.size(); i += character_at(text, i).size()) {
    if (matches(i)) last = i;
  }
  return last;
}

// Reads a text byte by byte, with its letters in lower case.
class CaseFolder {
 public:
  // Needs one object for each text, fed its bytes in order from the start.
  u8 operator()(char byte) {
    const bool is_trail = after_lead_;
    // A trail byte may have a lead byte's value, so it must not start a new character.
    after_lead_ = !is_trail && is_lead_byte(byte);
    return u8(is_trail || after_lead_ ? byte : lower(byte));
  }

 private:
  bool after_lead_ = false;
};

}  // namespace

ByteClass byte_class(std::string_view text, std::size_t position) {
  if (position >= text.size()) return ByteClass::single;
  if (ends_in_half(text.substr(0, position))) return ByteClass::trail;
  return is_lead_byte(text[position]) ? ByteClass::lead : ByteClass::single;
}

std::size_t find(std::string_view text, char wanted, std::size_t from) {
  // A lone lead byte is no character, so it is not looked for.
  if (is_lead_byte(wanted)) return npos;
  return first_where(text, from, [&](std::size_t i) { return text[i] == wanted; });
}

std::size_t find(std::string_view text, std::string_view wanted, std::size_t from) {
  return first_where(text, from, [&](std::size_t i) { return text.substr(i).starts_with(wanted); });
}

std::size_t find_last(std::string_view text, char wanted) {
  if (is_lead_byte(wanted)) return npos;
  return last_where(text, [&](std::size_t i) { return text[i] == wanted; });
}

std::size_t find_any(std::string_view text, std::string_view characters, std::size_t from) {
  const CharacterSet set(characters);
  return first_where(text, from, [&](std::size_t i) { return set.holds(character_at(text, i)); });
}

std::size_t find_last_any(std::string_view text, std::string_view characters) {
  const CharacterSet set(characters);
  return last_where(text, [&](std::size_t i) { return set.holds(character_at(text, i)); });
}

bool ends_with(std::string_view text, char last) {
  // An empty text fails the first test, so size() - 1 cannot wrap.
  return text.ends_with(last) && byte_class(text, text.size() - 1) == ByteClass::single;
}

std::string_view cut(std::string_view text, std::size_t size) {
  // A text that fits comes back as it is, even with a lone lead byte at its end.
  if (size >= text.size()) return text;
  return text.substr(0, ends_in_half(text.substr(0, size)) ? size - 1 : size);
}

void make_upper(std::span<char> text) { map_single_bytes(text, upper); }

std::string to_upper(std::string_view text) {
  std::string result(text);
  make_upper(result);
  return result;
}

int compare_ignoring_case(std::string_view left, std::string_view right) {
  CaseFolder fold_left;
  CaseFolder fold_right;
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const u8 a = fold_left(left[i]);
    const u8 b = fold_right(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // One text begins the other here, so the shorter comes first.
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

}  // namespace dbcs
