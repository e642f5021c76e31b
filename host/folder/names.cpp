#include "folder/names.h"

#include <algorithm>
#include <array>

#include "machine/dos_names.h"

namespace folder {
namespace {

using machine::kExtensionSize;
using machine::kStemSize;
constexpr std::size_t kUsualDepth = 8;
constexpr std::string_view kForbidden = "\"+,./:;<=>[\\]|";
constexpr std::string_view kWildcards = "*?";
// No double-byte code page has a trail byte below this, so none hides a dot, a slash or a wildcard.
constexpr u8 kLowestTrailByte = 0x40;

constexpr Charset::Range kJapanese[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr Charset::Range kKorean[] = {{0x81, 0xBF}};
constexpr Charset::Range kChinese[] = {{0x81, 0xFC}};

// Every character of every path comes to these two, so neither calls the library.
constexpr auto kAllowedInName = [] {
  std::array<bool, 256> allowed{};
  std::fill(allowed.begin() + ' ', allowed.end(), true);
  for (const u8 c : kForbidden) allowed[c] = false;
  return allowed;
}();
bool is_one_of(std::string_view set, char c) { return std::count(set.begin(), set.end(), c) != 0; }

std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void fill_field(std::span<char> field, std::string_view text) {
  const std::size_t star = text.find('*');
  std::fill(field.begin(), field.end(), star == std::string_view::npos ? ' ' : '?');
  text.copy(field.data(), std::min(star, field.size()));
}

std::string_view trimmed(std::string_view field) {
  return field.substr(0, field.find_last_not_of(' ') + 1);
}

}  // namespace

Charset Charset::of_country(u16 country) {
  Charset charset;
  if (country == 81) charset.lead_bytes_ = kJapanese;
  if (country == 82) charset.lead_bytes_ = kKorean;
  if (country == 86 || country == 88) charset.lead_bytes_ = kChinese;
  return charset;
}

std::size_t Charset::width_among_lead_bytes(std::string_view text) const {
  if (text.size() < 2 || u8(text[1]) < kLowestTrailByte) return 1;
  const u8 byte = text[0];
  const auto holds = [byte](Range range) { return byte >= range.first && byte <= range.last; };
  return std::any_of(lead_bytes_.begin(), lead_bytes_.end(), holds) ? 2 : 1;
}

std::string Charset::upper(std::string_view text) const {
  std::string result(text);
  for (std::size_t i = 0; i < text.size(); i += width(text.substr(i))) {
    if (text[i] >= 'a' && text[i] <= 'z') result[i] = char(text[i] - 'a' + 'A');
  }
  return result;
}

std::vector<std::string_view> Charset::split(std::string_view path,
                                             std::string_view separators) const {
  std::vector<std::string_view> pieces;
  pieces.reserve(kUsualDepth);
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += width(path.substr(i))) {
    if (!is_one_of(separators, path[i])) continue;
    pieces.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  pieces.push_back(path.substr(start));
  return pieces;
}

bool Charset::is_name(std::string_view name, bool allow_wildcards) const {
  const auto fits = [&](std::string_view part, std::size_t limit) {
    for (std::size_t i = 0; i < part.size(); i += width(part.substr(i))) {
      if (!kAllowedInName[u8(part[i])]) return false;
    }
    return part.size() <= limit && !part.ends_with(' ');
  };
  const auto [stem, extension] = stem_and_extension(name);
  return !stem.empty() && !name.ends_with('.') && (allow_wildcards || !has_wildcards(name)) &&
         fits(stem, kStemSize) && fits(extension, kExtensionSize);
}

bool has_wildcards(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return is_one_of(kWildcards, c); });
}

machine::DirectoryName directory_form(std::string_view name) {
  machine::DirectoryName form;
  if (name == "." || name == "..") {
    form.fill(name, ' ');
    return form;
  }
  const auto [stem, extension] = stem_and_extension(name);
  fill_field(std::span(form.chars).first(kStemSize), stem);
  fill_field(std::span(form.chars).last(kExtensionSize), extension);
  return form;
}

std::string dotted_form(const machine::DirectoryName& name) {
  std::string text(trimmed(name.whole().substr(0, kStemSize)));
  const std::string_view extension = trimmed(name.whole().substr(kStemSize));
  if (!extension.empty()) text.append(".").append(extension);
  return text;
}

bool matches(const machine::DirectoryName& pattern, const machine::DirectoryName& name) {
  return std::equal(std::begin(pattern.chars), std::end(pattern.chars), name.chars,
                    [](char wanted, char c) { return wanted == '?' || wanted == c; });
}

}  // namespace folder
