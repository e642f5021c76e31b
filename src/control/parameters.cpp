#include "control/parameters.h"

#include <algorithm>
#include <optional>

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
  const std::size_t length = rest.substr(0, kMaxText + 1).find('\0');
  if (length == dbcs::npos) return std::nullopt;
  return rest.substr(0, length);
}

// The list of the sections, or of one section's keys: the two kinds of record begin alike.
class RecordList {
 public:
  struct Record {
    std::string_view name;
    std::string_view body;  // a section's keys, or a key's value
  };

  explicit RecordList(std::string_view list) : rest_(list) {}

  // Nothing at the end mark, or where the list is damaged.
  std::optional<Record> next() {
    std::string_view fields = rest_;
    const auto distance = take_word(fields);
    at_end_mark_ = distance == kEndMark;
    const auto length = take_word(fields);
    const auto name = text_at(fields);
    if (at_end_mark_ || !length || !name) return std::nullopt;

    const std::size_t head_size = 2 * kWordSize + *length + 1;
    if (*distance < head_size || *distance > rest_.size()) return std::nullopt;
    // One word more, since the last section's keys may share the end mark of the sections.
    const Record record{*name, rest_.substr(head_size, *distance - head_size + kWordSize)};
    rest_.remove_prefix(*distance);
    return record;
  }

  bool at_end_mark() const { return at_end_mark_; }

 private:
  std::string_view rest_;
  bool at_end_mark_ = false;
};

// The first section and key of these names count. The walk goes on to the end all the same: no
// program is run from a table that is damaged anywhere.
Lookup find_value(std::string_view table, std::string_view section_name, std::string_view key_name,
                  std::string_view& value) {
  Lookup result = Lookup::no_section;
  RecordList sections(table);
  while (const auto section = sections.next()) {
    const bool wanted = result == Lookup::no_section && section->name == section_name;
    if (wanted) result = Lookup::no_key;

    RecordList keys(section->body);
    while (auto key = keys.next()) {
      const auto stored = take_word(key->body) ? text_at(key->body) : std::nullopt;
      if (!stored) return Lookup::bad_table;
      if (wanted && result == Lookup::no_key && key->name == key_name) {
        value = *stored;
        result = Lookup::found;
      }
    }
    if (!keys.at_end_mark()) return Lookup::bad_table;
  }
  return sections.at_end_mark() ? result : Lookup::bad_table;
}

void undouble_backslash(std::string& path) {
  const std::size_t doubled = dbcs::find(path, R"(\\)");
  if (doubled != dbcs::npos) path.erase(doubled, 1);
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
  std::string_view stored;
  const Lookup result = find_value(table, section, key, stored);
  if (result != Lookup::found) return result;

  value = stored;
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
