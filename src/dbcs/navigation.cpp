// Walking a string by characters.
#include <cstring>

#include "dbcs/characters.h"

using dbcs::ends_in_half;
using dbcs::pointer_to;

i16 _GETCTYPE(const char* string, u16 position) {
  return i16(dbcs::byte_class({string, position + 1U}, position));
}

// Only a walk from `start` can tell a trail byte from a lead byte, so `start` must begin a
// character.
char* _FIRSTBYTE(const char* start, const char* current) {
  const bool is_trail = current > start && ends_in_half({start, current});
  return const_cast<char*>(is_trail ? current - 1 : current);
}

// The step is 0 at the terminator and 1 over a lone lead byte before it, so a walk cannot pass the
// end.
char* _NEXTCHAR(const char* current) {
  return pointer_to(current, dbcs::at_most(current, dbcs::is_lead_byte(*current) ? 2 : 1).size());
}

char* _PREVCHAR(const char* start, const char* current) {
  return _FIRSTBYTE(start, current <= start ? start : current - 1);
}

i16 _DBCSVLD(char* string, u16* index, u16 cut_it_off) {
  const std::string_view text = string;
  if (!ends_in_half(text)) return 1;
  if (cut_it_off != 0) string[text.size() - 1] = '\0';
  *index = u16(text.size());
  return 0;
}

i16 _ISSBCSSTR(const char* string) {
  const std::string_view text = string;
  return std::none_of(text.begin(), text.end(), dbcs::is_lead_byte);
}

char* _SPLITLINE(const char* source, char* head, u16 size) {
  // The last position counts as a signed number, so a size beyond 32 KB leaves no room.
  const std::size_t room = i16(size - 1) < 0 ? 0 : size;
  // One byte beyond the room tells cut() whether the text goes on. With room for 3, two single
  // bytes and a double-byte character give 2.
  const std::size_t taken = dbcs::cut(dbcs::at_most(source, room + 1), room).size();
  // Tested before the writes, which may reach source[taken] when the buffers overlap.
  char* const rest = source[taken] == '\0' ? nullptr : pointer_to(source, taken);
  std::memmove(head, source, taken);
  head[taken] = '\0';
  return rest;
}

u16 _STRLENSOSI(const char* string) {
  const std::string_view text = string;
  std::size_t runs = 0;
  std::size_t previous_size = 1;
  for (std::size_t i = 0; i < text.size(); i += previous_size) {
    const std::size_t size = dbcs::character_at(text, i).size();
    // A previous size of 1 at the outset counts a run that opens the string. A single byte, two
    // double-byte characters and a single byte make 6 + 2 = 8.
    if (size > previous_size) ++runs;
    previous_size = size;
  }
  return u16(text.size() + 2 * runs);
}
