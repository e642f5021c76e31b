// Searching, comparing and tokenizing terminated strings.
#include "dbcs/characters.h"
#include "dbcs/system.h"

namespace {

using dbcs::Character;
using dbcs::pointer_to;

// A search for the terminator answers its place, text.size(), which the walk over the characters
// never reaches.
char* first(std::string_view text, Character wanted) {
  return pointer_to(text.data(), wanted.is_terminator() ? text.size() : wanted.first_in(text));
}

char* last(std::string_view text, Character wanted) {
  return pointer_to(text.data(), wanted.is_terminator() ? text.size() : wanted.last_in(text));
}

// Passes the characters that are in `set`, or with `inside` false those that are not. It reads no
// further, so that tokenizing a long string does not measure it anew for every token.
char* skip(char* place, const dbcs::CharacterSet& set, bool inside) {
  while (*place != '\0' && set.holds({place, _NEXTCHAR(place)}) == inside) place = _NEXTCHAR(place);
  return place;
}

}  // namespace

char* _MC_STRCHR(const char* string, i16 character) { return first(string, Character(character)); }

char* _MS_STRCHR(const char* string, const char* character) {
  return first(string, Character(character));
}

char* _MC_STRRCHR(const char* string, i16 character) { return last(string, Character(character)); }

char* _MS_STRRCHR(const char* string, const char* character) {
  return last(string, Character(character));
}

char* _MC_STRSTR(const char* string, const char* wanted) {
  return pointer_to(string, dbcs::find(string, std::string_view(wanted)));
}

// Counts bytes, not characters, and answers the full length when none of `characters` occurs.
u16 _MC_STRCSPN(const char* string, const char* characters) {
  return u16(skip(const_cast<char*>(string), dbcs::CharacterSet(characters), false) - string);
}

char* _MC_STRPBRK(const char* string, const char* characters) {
  return pointer_to(string, dbcs::find_any(string, characters));
}

u16 _MC_STRSPN(const char* string, const char* characters) {
  return u16(skip(const_cast<char*>(string), dbcs::CharacterSet(characters), true) - string);
}

i16 _MC_STRICMP(const char* left, const char* right) {
  return i16(dbcs::compare_ignoring_case(left, right));
}

// The count is in bytes: "abc" and "ABD" give 0 at a count of 2 and -1 at 3.
i16 _MC_STRNICMP(const char* left, const char* right, u16 count) {
  return i16(dbcs::compare_ignoring_case(dbcs::at_most(left, count), dbcs::at_most(right, count)));
}

char* _MC_STRTOK(char* string, const char* delimiters) {
  char*& rest = dbcs::continuation();
  if (string == nullptr) string = rest;
  if (string == nullptr) return nullptr;

  const dbcs::CharacterSet set(delimiters);
  char* const token = skip(string, set, true);
  char* const end = skip(token, set, false);
  // Must come before the write below, since _NEXTCHAR would stay put on the new terminator. In
  // "a,b" split at the comma, `end` is at 1 and `rest` at 2; a double-byte delimiter is passed
  // whole. At the string's end `rest` stays on the terminator.
  rest = _NEXTCHAR(end);
  if (*end != '\0') *end = '\0';
  // The delimiters in front are already skipped, so an empty token means that the string has
  // ended. `rest` is then on the terminator, and going on from there answers null again.
  return end == token ? nullptr : token;
}
