/*
 * Turns the names of requesters, servers and files into the forms that NETBIOS and DOS keep. The
 * two directory forms share one path: split the name at its first dot, cut both parts to size,
 * fill with blanks, then raise to upper case. They differ in whether a double-byte character
 * counts as one unit. A made-up requester name comes from a seed that the caller keeps between
 * calls.
 */
#include "redirector/names.h"

#include "dbcs/text.h"
#include "machine/dos_names.h"
#include "platform/calls/process.h"
#include "platform/runtime/text.h"
#include "redirector/wire.h"

namespace redirector {
namespace {

using machine::DirectoryName;
using machine::kExtensionSize;
using machine::kStemSize;

u32 seconds_since_1970(const platform::DateTime& now) {
  // Years are counted from March, so that a leap day is the last of its year.
  constexpr u32 kDaysTo1970 = 719468;
  const u32 year = now.year - (now.month < 3);
  const u32 month = (now.month + 9) % 12;
  const u32 leap_days = year / 4 - year / 100 + year / 400;
  // 1 January 1970 counts as day 1 of month 10 in year 1969: 718685 + 477 + 306 + 1 - 1 is 719468,
  // which leaves day 0.
  const u32 days = year * 365 + leap_days + (153 * month + 2) / 5 + now.day - 1 - kDaysTo1970;
  return ((days * 24 + now.hours) * 60 + now.minutes) * 60 + now.seconds;
}

std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name) {
  const std::size_t dot = name.find('.');
  // "A.B.C" splits into "A" and "B.C", as the first dot decides. "." and ".." would otherwise lose
  // their dots.
  if (dot == name.npos || name == "." || name == "..") return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

DirectoryName blank_filled(std::string_view stem, std::string_view extension) {
  DirectoryName form;
  form.fill(stem, ' ');
  std::ranges::copy(extension, form.chars + kStemSize);
  return form;
}

}  // namespace

Result check_name(std::string_view name) {
  if (name.empty() || name.size() > wire::kNameLength) return Result::bad_parameter;
  return wire::is_name(name) ? Result::ok : Result::bad_character;
}

std::string generate_name(u32& seed) {
  platform::DateTime now;
  platform::DosGetDateTime(now);
  const u32 milliseconds = now.hundredths * 10U;
  // The arithmetic is unsigned and wraps, so any seed will do.
  seed = ((milliseconds + 5) * (seed + 31) + 11) * (seconds_since_1970(now) + 7) + 9999999;
  std::string name = 'I' + std::to_string(seed);
  // Cuts or pads to the fixed length: a seed of 42 gives "I4200000", and 4294967295 gives
  // "I4294967".
  name.resize(wire::kNameLength, '0');
  return name;
}

std::string_view last_part(std::string_view path) {
  // The second byte of a double-byte character can equal a backslash, so a plain byte search could
  // split a character.
  const std::size_t backslash = dbcs::find_last(path, '\\');
  return backslash == dbcs::npos ? path : path.substr(backslash + 1);
}

DirectoryName directory_form(std::string_view name) {
  const auto [stem, extension] = stem_and_extension(name);
  DirectoryName form =
      blank_filled(dbcs::cut(stem, kStemSize), dbcs::cut(extension, kExtensionSize));
  dbcs::make_upper(form.chars);
  return form;
}

DirectoryName single_byte_directory_form(std::string_view name) {
  const auto [stem, extension] = stem_and_extension(name);
  DirectoryName form = blank_filled(stem.substr(0, kStemSize), extension.substr(0, kExtensionSize));
  // Each byte is passed alone, so that no pair is taken for a double-byte character.
  for (char& byte : form.chars) dbcs::make_upper({&byte, 1});
  return form;
}

std::string adapter_address_text(const AdapterAddress& address) {
  std::string text;
  for (const u8 byte : address) text += platform::hexadecimal(byte, 2);
  return text;
}

}  // namespace redirector
