// Numbers as text, and the parts of a path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/errors.h"

namespace platform {

// Filled on the left up to `width`; a longer number is not cut.
std::string decimal(std::int64_t value, std::size_t width = 0, char fill = '0');
inline std::string decimal(machine::Error error) { return decimal(u16(error)); }
// In upper case, and in lower case as the logs have it.
std::string hexadecimal(u32 value, std::size_t width = 0, char fill = '0');
std::string lower_hexadecimal(u32 value, std::size_t width);
// The number that `text` begins with, read as the C run time reads one: white space first is
// skipped, a sign may follow, and the digits end at the first other character. Without digits it
// is 0; one beyond the range is held at its bound, so that it never passes for 0.
i32 decimal_value(std::string_view text);
// Filled on the right with blanks up to `width`; a longer text is not cut.
std::string padded(std::string_view text, std::size_t width);

constexpr std::size_t kDriveSize = 2;  // "C:"
constexpr std::size_t kRootSize = 3;   // the same and a backslash

// Whether the path begins with a letter and a colon, and what follows them.
bool has_drive(std::string_view path);
std::string_view without_drive(std::string_view path);
// With a backslash between the two, unless `directory` is empty or ends in one.
std::string join_path(std::string_view directory, std::string_view name);
// What follows the last backslash, slash or colon.
std::string_view last_part(std::string_view path);
// What precedes the last backslash; empty when there is none.
std::string_view parent_path(std::string_view path);
// The index just after the last backslash; 0 when there is none, or only one at the very start.
std::size_t AfterLastBackslash(std::string_view path);
// The directories that lead to each backslash, outermost first and each without that backslash:
// C:\A\B\F gives C:\A and C:\A\B. A drive, a root and the empty name between two backslashes
// are none.
std::vector<std::string_view> directories_along(std::string_view path);

// Each '\n' as CR LF.
std::string with_dos_line_ends(std::string_view text);
// Writes that to standard output.
void print(std::string_view text);

}  // namespace platform
