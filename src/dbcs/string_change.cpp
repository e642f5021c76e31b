// Changing terminated strings in place.
#include <cstring>

#include "dbcs/characters.h"

namespace {

using dbcs::at_most;
using dbcs::Character;
using dbcs::ends_in_half;
using dbcs::kBlank;
using dbcs::pad_or_blank;
using namespace dbcs::copy_status;

std::span<char> bytes_of(char* string) { return {string, std::strlen(string)}; }

// Whether overwriting the first `size` bytes of `string` would leave a trail byte behind.
bool would_orphan(const char* string, std::size_t size) {
  return ends_in_half({string, size}) && string[size] != '\0';
}

// Both answer whether they padded.
bool set_all(char* string, Character character, char pad) {
  const std::size_t size = std::strlen(string);
  // Falls short only for a double-byte character over an odd length: of 5 bytes, 4 are set and the
  // fifth becomes the pad.
  const bool is_odd = character.repeat(string, size) < size;
  if (is_odd) string[size - 1] = pad;
  return is_odd;
}

bool set_head(char* string, Character character, u16 count, char pad) {
  std::size_t size = at_most(string, count).size();
  // A count of 3 sets a double-byte character once, over 2 bytes.
  size -= size % character.size();
  // Asked before the old text is overwritten, since the lead bytes that decide it are lost then.
  const bool orphans = would_orphan(string, size);
  character.repeat(string, size);
  if (orphans) string[size] = pad;
  return orphans;
}

// How a copy of all `count` bytes of `from` ends, given the old text at `to`.
u16 ending_of_copy(const char* to, std::string_view from, bool expand) {
  const std::size_t count = from.size();
  const bool is_cut = ends_in_half(from);
  // Where the source's last character starts, be it cut or whole. `from` must not be empty, which
  // copy_over sees to.
  const std::size_t last_character = _FIRSTBYTE(from.data(), &from.back()) - from.data();

  if (at_most(to, last_character + 1).size() <= last_character) {
    if (!is_cut) return kPastOld;
    return kPastOld | (expand ? kExpanded : kPadded);
  }
  if (!is_cut) return kInsideOld | (would_orphan(to, count) ? kOldPadded : 0);
  // Only count - 1 bytes will be copied. The old byte after them may stay if it begins a
  // character, but an orphaned trail byte gives way to the pad.
  if (!expand) return kInsideOld | (would_orphan(to, count - 1) ? kPadded : kOldKept);
  if (to[count] == '\0') return kPastOld | kExpanded;
  return kInsideOld | kExpanded | (would_orphan(to, count + 1) ? kOldPadded : 0);
}

u16 copy_over(char* to, const char* from, u16 count, char pad, bool expand) {
  const std::string_view source = at_most(from, count);
  // As with strncpy, zeros fill the count when the source ends first, and otherwise no terminator
  // is added. A count of 0 also leaves here, before ending_of_copy looks for a last byte.
  if (count == 0 || source.size() < count) {
    std::fill(std::copy(source.begin(), source.end(), to), to + count, '\0');
    return kSourceEnded;
  }
  // Must come before the move, as it reads the old text.
  const u16 status = ending_of_copy(to, source, expand);
  // With a count of 4 that cuts a character, 5 bytes are copied when expanding, else 3, and the
  // fourth is then the pad or the old byte.
  std::size_t size = count;
  if (status & kExpanded) ++size;
  if (status & (kPadded | kOldKept)) --size;
  std::memmove(to, from, size);
  if (status & (kPadded | kOldPadded)) to[size] = pad;
  return status;
}

// Appends `size` bytes and a terminator, and answers where that stands.
char* append(char* to, const char* from, std::size_t size) {
  char* const end = std::copy_n(from, size, to + std::strlen(to));
  *end = '\0';
  return end;
}

}  // namespace

char* _MC_STRLWR(char* string) {
  dbcs::map_single_bytes(bytes_of(string), dbcs::lower);
  return string;
}

char* _MC_STRUPR(char* string) {
  dbcs::make_upper(bytes_of(string));
  return string;
}

char* _MC_STRREV(char* string) {
  // Each character is turned round first, so that turning the whole sets it right again.
  char* place = string;
  for (char* next = nullptr; *place != '\0'; place = next) {
    // Found first, because turning the character round moves its lead byte.
    next = _NEXTCHAR(place);
    std::reverse(place, next);
  }
  std::reverse(string, place);
  return string;
}

char* _MC_STRSET(char* string, i16 character) {
  set_all(string, Character(character), kBlank);
  return string;
}

char* _MS_STRSET(char* string, const char* character, const char* pad, u16* padded) {
  *padded = set_all(string, Character(character), pad_or_blank(pad));
  return string;
}

char* _MC_STRNSET(char* string, i16 character, u16 count) {
  set_head(string, Character(character), count, kBlank);
  return string;
}

char* _MS_STRNSET(char* string, const char* character, u16 count, const char* pad, u16* padded) {
  *padded = set_head(string, Character(character), count, pad_or_blank(pad));
  return string;
}

char* _MC_STRNCAT(char* to, const char* from, u16 count) {
  const std::string_view source = at_most(from, count);
  append(to, from, source.size() - ends_in_half(source));
  return to;
}

char* _MS_STRNCAT(char* to, const char* from, u16 count, const char* pad, u16* padded, u16 expand) {
  const char filler = pad != nullptr ? *pad : '\0';
  const std::string_view source = at_most(from, count);
  // A source shorter than the count is not cut: a lone lead byte at its own end is copied as it
  // stands.
  const bool is_cut = source.size() == count && ends_in_half(source);
  char* const end = append(to, from, source.size() + (is_cut && expand != 0));
  // A null `pad` makes this a second terminator, which takes the lead byte off the text again.
  if (is_cut && expand == 0) end[-1] = filler;
  *padded = is_cut;
  return to;
}

char* _MC_STRNCPY(char* to, const char* from, u16 count) {
  copy_over(to, from, count, kBlank, false);
  return to;
}

// When expanding, up to two bytes beyond the count may be written: the trail byte, and a pad for
// an old character that it half overwrites.
char* _MS_STRNCPY(char* to, const char* from, u16 count, const char* pad, u16* status, u16 expand) {
  *status = copy_over(to, from, count, pad_or_blank(pad), expand != 0);
  return to;
}
