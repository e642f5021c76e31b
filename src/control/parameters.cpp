#include "control/parameters.h"

#include <algorithm>
#include <optional>

#include "control/fields.h"
#include "dbcs/text.h"

namespace control {
namespace {

constexpr std::string_view kGlobalSection = "$GLOBAL";
constexpr std::string_view kKeysWithoutDrive[] = {"PARMS", "TARGETDIR", "COMPNAMELEN"};
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxExpansion = 256;
constexpr int kMaxSubstitutions = 33;

constexpr u16 kEndMark = 0xFFFF;
constexpr std::size_t kWordSize = 2;

// Takes fields off the front of a table's rest. Each answers nothing when the table ends first.
std::optional<u16> take_word(std::string_view& rest) {
  if (rest.size() < kWordSize) return std::nullopt;
  const u16 word = u8(rest[0]) | u8(rest[1]) << 8;
  rest.remove_prefix(kWordSize);
  return word;
}

std::optional<std::string_view> text_at(std::string_view rest) {
  const std::size_t length = rest.find('\0');
  if (length > kMaxText) return std::nullopt;
  return rest.substr(0, length);
}

// Walks the list of sections or keys that `rest` begins with; the two kinds of record begin alike.
// When it finds the name, `rest` is what follows it.
Lookup find_record(std::string_view& rest, std::string_view wanted, Lookup if_absent) {
  for (;;) {
    std::string_view fields = rest;
    const auto distance = take_word(fields);
    if (distance == kEndMark) return if_absent;
    const auto length = take_word(fields);
    const auto name = text_at(fields);
    if (!length || !name || *length >= fields.size()) return Lookup::bad_table;

    fields.remove_prefix(*length + 1U);
    const std::size_t head_size = rest.size() - fields.size();
    if (*distance < head_size || *distance > rest.size()) return Lookup::bad_table;
    if (*name == wanted) {
      rest = fields;
      return Lookup::found;
    }
    rest.remove_prefix(*distance);
  }
}

void ReplaceLeading(std::string& text, std::string_view prefix, std::string_view replacement) {
  dbcs::make_upper(text);
  if (text.starts_with(prefix)) text.replace(0, prefix.size(), replacement);
}

// The next "$(NAME)" from `from` on.
struct Reference {
  std::size_t start = dbcs::npos;  // npos: there is none
  std::size_t end = dbcs::npos;    // of the parenthesis; npos: it is never closed
  std::string name;
};

Reference FindParmRef(std::string_view text, std::size_t from) {
  constexpr std::string_view kOpening = "$(";
  const std::size_t start = dbcs::find(text, kOpening, from);
  if (start == dbcs::npos) return {};
  const std::size_t name = start + kOpening.size();
  const std::size_t end = dbcs::find(text, ')', name);
  return {start, end, dbcs::to_upper(text.substr(name, end - name))};
}

Lookup resolve(std::string_view table, std::string_view section, std::string_view name,
               const Substitutions& given, std::string& value) {
  const std::pair<std::string_view, std::string_view> built_in[] = {
      {"WORKSTATNAME", given.workstation},
      {"TARGETDIR", given.target_directory},
      {"SA", given.image_a},
      {"SB", given.image_b}};
  for (const auto& [known, text] : built_in) {
    if (name != known) continue;
    value = text;
    return Lookup::found;
  }
  for (const std::string_view place : {section, kGlobalSection}) {
    const Lookup result = GetKeyValue(table, place, name, given, value);
    if (result == Lookup::found || result == Lookup::bad_table) return result;
  }
  return Lookup::undefined_reference;
}

}  // namespace

Lookup GetKeyValue(std::string_view table, std::string_view section, std::string_view key,
                   const Substitutions& given, std::string& value) {
  if (table.empty()) return Lookup::no_section;
  Lookup result = find_record(table, section, Lookup::no_section);
  if (result == Lookup::found) result = find_record(table, key, Lookup::no_key);
  if (result != Lookup::found) return result;

  const auto stored = take_word(table) ? text_at(table) : std::nullopt;
  if (!stored) return Lookup::bad_table;

  value = *stored;
  if (std::none_of(std::begin(kKeysWithoutDrive), std::end(kKeysWithoutDrive),
                   [&](std::string_view plain) { return dbcs::equal_ignoring_case(key, plain); })) {
    ReplaceLeading(value, "SA:", given.image_a);
    ReplaceLeading(value, "SB:", given.image_b);
  }
  undouble_backslash(value);
  dbcs::make_upper(value);
  return Lookup::found;
}

Lookup QXLCCCHS(std::string_view table, std::string_view section, std::string_view key,
                const Substitutions& given, std::string& value) {
  std::string text;
  Lookup result = GetKeyValue(table, section, key, given, text);
  if (result != Lookup::found) return result;

  // The scan goes on at the start of each replacement, so that its own references are expanded.
  int substitutions = 0;
  for (Reference at = FindParmRef(text, 0); at.start != dbcs::npos;
       at = FindParmRef(text, at.start)) {
    if (at.end == dbcs::npos) return Lookup::undefined_reference;
    std::string replacement;
    result = resolve(table, section, at.name, given, replacement);
    if (result != Lookup::found) return result;
    if (++substitutions > kMaxSubstitutions) return Lookup::too_many_references;
    text.replace(at.start, at.end + 1 - at.start, replacement);
  }
  if (text.size() > kMaxExpansion) return Lookup::too_long;
  value = std::move(text);
  return Lookup::found;
}

}  // namespace control
