// Numbers as the commands of skvr-workstation and skvr-server take them, each read whole: a sign,
// a blank, a letter that is no unit, or a value beyond range makes the text no number at all.
// Leading zeros are decimal, as everywhere else on a command line of ours.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Decimal digits alone, at most `most`.
inline std::optional<std::uint64_t> whole_number(std::string_view text,
                                                 std::uint64_t most = UINT64_MAX) {
  if (text.empty() || text.find_first_not_of("0123456789") != text.npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || value > most) return std::nullopt;
  return value;
}

// A count of bytes: a whole number, perhaps with a unit in either case, each of 1024 of the one
// before: B, then K, M, G, T, P or E, alone or with B, IB or I behind.
inline std::optional<std::uint64_t> byte_count(std::string_view text) {
  const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  const std::optional<std::uint64_t> number = whole_number(text.substr(0, digits));
  std::string unit;
  for (const char c : text.substr(digits)) unit += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (unit == "B") unit.clear();
  for (const std::string_view tail : {"IB", "B", "I"}) {
    if (unit.size() == 1 + tail.size() && unit.ends_with(tail)) unit.resize(1);
  }
  const std::size_t power = unit.empty() ? 0 : std::string_view("KMGTPE").find(unit) + 1;
  if (!number || unit.size() > 1 || (power == 0 && !unit.empty())) return std::nullopt;
  std::uint64_t bytes = *number;
  for (std::size_t i = 0; i < power; ++i) {
    if (bytes > UINT64_MAX / 1024) return std::nullopt;
    bytes *= 1024;
  }
  return bytes;
}

}  // namespace host
