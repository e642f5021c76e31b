// The functions on counted buffers. Nothing beyond the count is read or written.
#include <cstring>

#include "dbcs/characters.h"

namespace {

using dbcs::Character;
using dbcs::kBlank;
using dbcs::pad_or_blank;
using dbcs::pointer_to;

// Answers whether the count cut a character, whose half is then padded out.
bool copy(char* to, const char* from, u16 count, char pad) {
  if (count > 0) std::memmove(to, from, count);
  // The test reads the destination, because the move may have changed an overlapping source. A cut
  // implies at least one byte, so count - 1 cannot wrap.
  const bool is_cut = dbcs::ends_in_half({to, count});
  if (is_cut) to[count - 1] = pad;
  return is_cut;
}

// Copies through the first `last` and answers the place after it, or null when all `count` bytes
// went without one. A double-byte `last` found at 3 makes the size 5. Only the null case can pad,
// since a found character ends the copy whole.
char* copy_through(char* to, const char* from, Character last, u16 count, char pad, u16& padded) {
  const std::size_t found = last.first_in({from, count});
  const u16 size = found == dbcs::npos ? count : u16(found + last.size());
  padded = copy(to, from, size, pad);
  return found == dbcs::npos ? nullptr : to + size;
}

// At most one byte is left for the pad: a double-byte character over 5 bytes fills 4, and the
// fifth is padded.
char* fill(char* to, Character character, u16 count, char pad) {
  std::fill(to + character.repeat(to, count), to + count, pad);
  return to;
}

}  // namespace

char* _MC_MEMCPY(char* to, const char* from, u16 count) {
  copy(to, from, count, kBlank);
  return to;
}

char* _MS_MEMCPY(char* to, const char* from, u16 count, const char* pad, u16* padded) {
  *padded = copy(to, from, count, pad_or_blank(pad));
  return to;
}

// Equal pointers leave the buffer untouched, so a half character at its end stays, where
// _MC_MEMCPY would pad it.
char* _MC_MEMMOVE(char* to, const char* from, u16 count) {
  return to == from ? to : _MC_MEMCPY(to, from, count);
}

char* _MS_MEMMOVE(char* to, const char* from, u16 count, const char* pad, u16* padded) {
  *padded = to != from && copy(to, from, count, pad_or_blank(pad));
  return to;
}

char* _MC_MEMCCPY(char* to, const char* from, i16 character, u16 count) {
  u16 padded = 0;
  return copy_through(to, from, Character(character), count, kBlank, padded);
}

char* _MS_MEMCCPY(char* to, const char* from, const char* character, u16 count, const char* pad,
                  u16* padded) {
  return copy_through(to, from, Character(character), count, pad_or_blank(pad), *padded);
}

char* _MC_MEMCHR(const char* buffer, i16 character, u16 count) {
  return pointer_to(buffer, Character(character).first_in({buffer, count}));
}

char* _MS_MEMCHR(const char* buffer, const char* character, u16 count) {
  return pointer_to(buffer, Character(character).first_in({buffer, count}));
}

char* _MC_MEMSET(char* to, i16 character, u16 count) {
  return fill(to, Character(character), count, kBlank);
}

char* _MS_MEMSET(char* to, const char* character, u16 count, const char* pad) {
  return fill(to, Character(character), count, pad_or_blank(pad));
}

// Both sides have the same length, so only a differing byte decides; a zero byte does not stop the
// comparison.
i16 _MC_MEMICMP(const char* left, const char* right, u16 count) {
  return i16(dbcs::compare_ignoring_case({left, count}, {right, count}));
}
