// The double-byte string library: the usual functions on terminated strings and counted buffers,
// made so that they never split a character. These are the exports of QXLDBCS. The DOS programs
// carry the same code, and mostly reach it through dbcs/text.h.
//
// An _MC_ function takes a character as an integer: double-byte when the high byte is a lead byte,
// else the low byte. It puts a blank where half a character would remain. Its _MS_ twin takes the
// character by pointer, puts `*pad` there (a blank when that is null), and sets `*padded` to
// whether it did. No function reports an error; a null result means "not found".
#pragma once

#include "machine/bytes.h"

extern "C" {

// The lead-byte table: a flag for each byte value, be it read as signed or as unsigned.
extern const u8* const __DBCS_TYPE;
// 1 when the country has lead bytes.
extern u16 __DBCS_CP;

// Builds the table for the current country and answers __DBCS_CP. A process calls it first, and
// before its threads use the library; every other function may be called from any thread.
i16 _INITDBCS();

// Walking by characters.

// 0 for a single byte, 1 for a lead byte, 2 for a trail byte.
i16 _GETCTYPE(const char* string, u16 position);
char* _FIRSTBYTE(const char* start, const char* current);
char* _NEXTCHAR(const char* current);
char* _PREVCHAR(const char* start, const char* current);
// 0 when the string ends in a lone lead byte, whose position, counted from 1, goes to `*index`.
i16 _DBCSVLD(char* string, u16* index, u16 cut_it_off);
i16 _ISSBCSSTR(const char* string);
// Copies the head that fits in `size` bytes, and a terminator. Answers the rest, or null.
char* _SPLITLINE(const char* source, char* head, u16 size);
// The length with a shift byte before and after each run of double-byte characters.
u16 _STRLENSOSI(const char* string);

// Counted buffers.

char* _MC_MEMCPY(char* to, const char* from, u16 count);
char* _MS_MEMCPY(char* to, const char* from, u16 count, const char* pad, u16* padded);
char* _MC_MEMMOVE(char* to, const char* from, u16 count);
char* _MS_MEMMOVE(char* to, const char* from, u16 count, const char* pad, u16* padded);
char* _MC_MEMCCPY(char* to, const char* from, i16 character, u16 count);
char* _MS_MEMCCPY(char* to, const char* from, const char* character, u16 count, const char* pad,
                  u16* padded);
char* _MC_MEMCHR(const char* buffer, i16 character, u16 count);
char* _MS_MEMCHR(const char* buffer, const char* character, u16 count);
char* _MC_MEMSET(char* to, i16 character, u16 count);
char* _MS_MEMSET(char* to, const char* character, u16 count, const char* pad);
i16 _MC_MEMICMP(const char* left, const char* right, u16 count);

// Searching and comparing strings. Character 0 finds the terminator.

char* _MC_STRCHR(const char* string, i16 character);
char* _MS_STRCHR(const char* string, const char* character);
char* _MC_STRRCHR(const char* string, i16 character);
char* _MS_STRRCHR(const char* string, const char* character);
char* _MC_STRSTR(const char* string, const char* wanted);
u16 _MC_STRCSPN(const char* string, const char* characters);
char* _MC_STRPBRK(const char* string, const char* characters);
u16 _MC_STRSPN(const char* string, const char* characters);
i16 _MC_STRICMP(const char* left, const char* right);
i16 _MC_STRNICMP(const char* left, const char* right, u16 count);

// Changing strings. With `expand`, a character that the count would cut is copied whole.

char* _MC_STRLWR(char* string);
char* _MC_STRUPR(char* string);
char* _MC_STRREV(char* string);
char* _MC_STRSET(char* string, i16 character);
char* _MS_STRSET(char* string, const char* character, const char* pad, u16* padded);
char* _MC_STRNSET(char* string, i16 character, u16 count);
char* _MS_STRNSET(char* string, const char* character, u16 count, const char* pad, u16* padded);
char* _MC_STRNCAT(char* to, const char* from, u16 count);
// Here a null `pad` drops the cut character.
char* _MS_STRNCAT(char* to, const char* from, u16 count, const char* pad, u16* padded, u16 expand);
// `to` may hold a text already; a character of it that the copy half overwrites is padded out.
char* _MC_STRNCPY(char* to, const char* from, u16 count);
// `*status` is a sum of the values in dbcs::copy_status.
char* _MS_STRNCPY(char* to, const char* from, u16 count, const char* pad, u16* status, u16 expand);

// The next token, terminated in place. A null string goes on where this thread last stopped.
char* _MC_STRTOK(char* string, const char* delimiters);

}  // extern "C"

namespace dbcs::copy_status {
// What happened at the cut.
constexpr u16 kPadded = 0x01;     // the pad stands where the source's cut character would begin
constexpr u16 kExpanded = 0x02;   // that character was copied whole
constexpr u16 kOldPadded = 0x04;  // the pad stands for the rest of an old character
constexpr u16 kOldKept = 0x08;    // the old byte stands where the cut character would begin
// Where the copy ended.
constexpr u16 kInsideOld = 0x10;
constexpr u16 kPastOld = 0x20;
constexpr u16 kSourceEnded = 0x40;
}  // namespace dbcs::copy_status
