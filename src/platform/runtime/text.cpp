/*
 * Converts numbers, paths and line ends to and from text. The path functions search through dbcs,
 * because the second byte of a double-byte character can have the value of a backslash. Those that
 * answer views point into their argument, which must outlive the answer.
 */
#include "platform/runtime/text.h"

#include <charconv>
#include <limits>

#include "dbcs/text.h"
#include "platform/calls/drives.h"

namespace platform {
namespace {

std::string number(std::int64_t value, int base, std::size_t width, char fill) {
  // Enough for 64 bits in the two bases used: base 10 needs at most 20 characters with the sign.
  char digits[24];
  std::string text(digits, std::to_chars(digits, std::end(digits), value, base).ptr);
  // Zeros go behind the minus and other fills before it: -5 in width 4 is "-005" or "  -5".
  const std::size_t after_sign = value < 0 && fill == '0' ? 1 : 0;
  if (text.size() < width) text.insert(after_sign, width - text.size(), fill);
  return text;
}

}  // namespace

std::string decimal(std::int64_t value, std::size_t width, char fill) {
  return number(value, 10, width, fill);
}

// The u32 is widened to 64 bits, so high values do not turn negative.
std::string hexadecimal(u32 value, std::size_t width, char fill) {
  return dbcs::to_upper(number(value, 16, width, fill));
}

std::string lower_hexadecimal(u32 value, std::size_t width) {
  return number(value, 16, width, '0');
}

i32 decimal_value(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
  // Text of nothing but white space is removed whole, and the answer is 0.
  text.remove_prefix(std::min(text.find_first_not_of(kWhiteSpace), text.size()));
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<i32>::max()} + 1;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    // Capping at each step keeps long digit strings from overflowing. The cap is one above the
    // largest i32, so that -2147483648 is still reached; positive values end at 2147483647.
    value = std::min(value * 10 + (c - '0'), kBeyond);
  }
  return i32(negative ? -value : std::min(value, kBeyond - 1));
}

std::string padded(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.resize(width, ' ');
  return result;
}

bool has_drive(std::string_view path) {
  return path.size() >= kDriveSize && path[1] == ':' && is_drive_letter(path[0]);
}

std::string_view without_drive(std::string_view path) {
  return has_drive(path) ? path.substr(kDriveSize) : path;
}

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // A bare drive gets a backslash as well: "C:" and "A" make "C:\A", in the root. An empty
  // directory leaves the name alone.
  if (!path.empty() && !dbcs::ends_with_backslash(path)) path += '\\';
  return path.append(name);
}

std::string_view last_part(std::string_view path) {
  const std::size_t separator = dbcs::find_last_any(path, "\\/:");
  return separator == dbcs::npos ? path : path.substr(separator + 1);
}

std::string_view parent_path(std::string_view path) {
  const std::size_t separator = dbcs::find_last(path, '\\');
  // The backslash is dropped even for a root: "C:\A" gives "C:". Without a backslash the answer is
  // empty.
  return path.substr(0, separator == dbcs::npos ? 0 : separator);
}

std::size_t AfterLastBackslash(std::string_view path) {
  const std::size_t last = dbcs::find_last(path, '\\');
  // A backslash at the very start counts as none: "\A" gives 0, "C:\A" gives 3.
  return last == dbcs::npos || last == 0 ? 0 : last + 1;
}

std::vector<std::string_view> directories_along(std::string_view path) {
  std::vector<std::string_view> directories;
  for (std::size_t end = dbcs::find(path, '\\'); end != dbcs::npos;
       end = dbcs::find(path, '\\', end + 1)) {
    const std::string_view directory = path.substr(0, end);
    // Skips the root and doubled backslashes. "C:\A\B\F" gives "C:\A" and "C:\A\B"; the last part
    // is left out, as no backslash follows it.
    const bool has_no_name = directory.empty() || dbcs::ends_with(directory, ':') ||
                             dbcs::ends_with_backslash(directory);
    if (!has_no_name) directories.push_back(directory);
  }
  return directories;
}

std::string with_dos_line_ends(std::string_view text) {
  std::string result;
  for (const char byte : text) {
    // A CR is added whatever comes before, so the text should have bare '\n' ends: CR LF would
    // become CR CR LF.
    if (byte == '\n') result += '\r';
    result += byte;
  }
  return result;
}

void print(std::string_view text) {
  std::size_t written = 0;
  if (text.empty()) return;  // writing nothing would cut a file that the output goes to
  DosWrite(kStandardOutput, machine::as_bytes(with_dos_line_ends(text)), written);
}

}  // namespace platform
