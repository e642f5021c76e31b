// The numbers that the commands take. What each command refuses is in its own tests.
#include "numbers.h"

#include <gmock/gmock.h>

namespace {

// Stands for a refusal in both tables and converts to the optional type of either.
constexpr auto kNone = std::nullopt;

// The second column is the largest value allowed, and it is itself accepted: 65535 passes where
// 65536 does not. One more than UINT64_MAX is refused instead of wrapping round to 0. A leading
// zero does not mean octal, so "010" is ten, and signs, blanks and trailing characters refuse the
// whole text.
TEST(Numbers, AreReadWholeAndInDecimal) {
  // clang-format off
  const std::tuple<std::string_view, std::uint64_t, std::optional<std::uint64_t>> cases[] = {
      {"0",                    UINT64_MAX, 0},
      {"010",                  UINT64_MAX, 10},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, kNone},
      {"65535",                65535,      65535},
      {"65536",                65535,      kNone},
      {"",                     UINT64_MAX, kNone},
      {"+1",                   UINT64_MAX, kNone},
      {"-1",                   UINT64_MAX, kNone},
      {" 1",                   UINT64_MAX, kNone},
      {"1 ",                   UINT64_MAX, kNone},
      {"0x10",                 UINT64_MAX, kNone},
      {"1e3",                  UINT64_MAX, kNone},
      {"1.0",                  UINT64_MAX, kNone},
  };
  // clang-format on
  for (const auto& [text, most, value] : cases)
    EXPECT_EQ(host::whole_number(text, most), value) << text;
}

// Case does not matter, and K, KB and KiB all mean 1024. An "i" needs a unit letter before it, so
// "64IB" is refused, as are two units together.
TEST(Numbers, ASizeMayHaveAUnitOf1024) {
  // kExa is 2 to the 60th, so 15EB still fits in 64 bits, while 16EB is exactly 2 to the 64th and
  // must be refused.
  constexpr std::uint64_t kKilo = 1024, kMega = kKilo * kKilo, kExa = kMega * kMega * kMega;
  // clang-format off
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"4",      4},
      {"4b",     4},
      {"64KB",   64 * kKilo},
      {"64k",    64 * kKilo},
      {"64Ki",   64 * kKilo},
      {"64kib",  64 * kKilo},
      {"3MB",    3 * kMega},
      {"15EB",   15 * kExa},
      {"16EB",   kNone},
      {"64 KB",  kNone},
      {" 64KB",  kNone},
      {"64KB ",  kNone},
      {"-5",     kNone},
      {"+5",     kNone},
      {"KB",     kNone},
      {"64KBB",  kNone},
      {"64KM",   kNone},
      {"64MK",   kNone},
      {"64X",    kNone},
      {"64IB",   kNone},
      {"64BB",   kNone},
      {"1.5MB",  kNone},
  };
  // clang-format on
  for (const auto& [text, bytes] : cases) EXPECT_EQ(host::byte_count(text), bytes) << text;
}

}  // namespace
