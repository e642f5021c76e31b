/*
 * Builds parameter tables byte by byte and looks up keys of the section INSTALL in them. The
 * helpers nest: counted texts go into linked records, and these into a section. look_up gives back
 * the value or the number of the failure as one string, so that a single comparison covers both,
 * and checks that a failure leaves the caller's value alone. The last test is about texts in
 * fields of fixed width.
 */
#include "control/parameters.h"

#include <gtest/gtest.h>

#include "control/fields.h"
#include "support/files.h"

namespace control {
namespace {

using namespace std::string_literals;
using Keys = std::vector<std::pair<std::string, std::string>>;

// Closes the keys of a section and also the list of sections.
const std::string kEnd = "\xFF\xFF";
constexpr Substitutions kGiven{"ws01", R"(D:\APP)", "Y:", "X:"};

// Low byte first.
std::string word(std::size_t value) { return {char(value), char(value >> 8)}; }
// The count leaves out the closing zero: K becomes 01 00 4B 00.
std::string counted(const std::string& text) { return word(text.size()) + text + '\0'; }
// The link counts its own two bytes. K with abc takes 4 + 6 bytes, so its link is 12, or 0C 00.
std::string linked(const std::string& record) { return word(record.size() + 2) + record; }

std::string section(const std::string& name, const Keys& keys) {
  std::string body;
  for (const auto& [key, value] : keys) body += linked(counted(key) + counted(value));
  return linked(counted(name) + body + kEnd);
}

// The value of INSTALL's key, or the number of the failure.
std::string look_up(const std::string& table, const std::string& key) {
  std::string value = "untouched";
  const Lookup result = QXLCCCHS(table, "INSTALL", key, kGiven, value);
  if (result == Lookup::found) return value;
  EXPECT_EQ(value, "untouched");
  return "error " + std::to_string(int(result));
}

TEST(Parameters, ReadsTheStoredLayout) {
  const std::string table = test::from_hex(
      "1A 00 07 00 49 4E 53 54 41 4C 4C 00  0C 00 01 00 4B 00 03 00 61 62 63 00  FF FF  FF FF");
  EXPECT_EQ(look_up(table, "K"), "ABC");
  EXPECT_EQ(look_up(table, "k"), "error 2");
  EXPECT_EQ(look_up("", "K"), "error 1");
  // This section lacks its own FF FF, but the key is found before it is needed.
  EXPECT_EQ(look_up(linked(counted("INSTALL") + linked(counted("K") + counted("v"))) + kEnd, "K"),
            "V");
  EXPECT_EQ(look_up(section("install", {{"K", "v"}}) + kEnd, "K"), "error 1");
}

TEST(Parameters, ExpandsValues) {
  const auto references = [](int count) {
    std::string text;
    while (count-- > 0) text += "$(SA)";
    return text;
  };
  const struct {
    std::string key, value, expected;
  } cases[] = {
      {"PROGRAM", R"($(TargetDir)\setup.exe)", R"(D:\APP\SETUP.EXE)"},
      {"PROGRAM", R"(sa:\bin\x.exe)", R"(Y:\BIN\X.EXE)"},
      {"PROGRAM", R"(sb:\\a\\b)", R"(X:\A\\B)"},
      {"PARMS", R"(sa:\bin\x.exe)", R"(SA:\BIN\X.EXE)"},
      {"PARMS", "/n:$(WORKSTATNAME) $(SB)", "/N:ws01 X:"},
      {"PARMS", "$(near) $(far)", R"(HERE Y:\HERE)"},
      {"PARMS", "$(LONG)!", std::string(255, 'L') + '!'},
      {"PARMS", "$(LONG)!!", "error 7"},
      {"PARMS", "$(NOWHERE)", "error 5"},
      {"PARMS", "$(SA", "error 5"},
      {"PARMS", "$(PARMS)", "error 6"},
      {"PARMS", references(34), "error 6"},
  };
  // INSTALL has a NEAR of its own, which wins even inside the global FAR: that gives Y:\HERE, not
  // Y:\HIDDEN. The sa: of FAR is replaced too, although PARMS itself keeps such a prefix.
  const std::string global = section(
      "$GLOBAL", {{"NEAR", "hidden"}, {"FAR", R"(sa:\$(NEAR))"}, {"LONG", std::string(255, 'l')}});
  const auto with = [&](const std::string& key, const std::string& value) {
    return look_up(global + section("INSTALL", {{"NEAR", "here"}, {key, value}}) + kEnd, key);
  };
  for (const auto& c : cases) EXPECT_EQ(with(c.key, c.value), c.expected) << c.value;
  // 33 references are the most that one value may hold; the limit also ends a value that refers to
  // itself.
  EXPECT_EQ(with("PARMS", references(33)).size(), 66U);
}

TEST(Parameters, ADamagedTableIsNeverTakenForOneWithoutTheSection) {
  const std::string other = section("OTHER", {{"K", "v"}});
  const std::string install = section("INSTALL", {{"A", "b"}, {"K", "v"}});
  const std::string damaged[] = {
      word(0) + other.substr(2) + install + kEnd,
      word(0x4000) + other.substr(2) + install + kEnd,
      other.substr(0, 2) + word(0x4000) + other.substr(4) + install + kEnd,
      other,
      section("INSTALL", {{"K", std::string(256, 'v')}}) + kEnd,
      section(std::string(256, 'S'), {}) + install + kEnd,
      section("INSTALL", {{"A", std::string(256, 'v')}, {"K", "v"}}) + kEnd,
      install + word(0) + other.substr(2) + kEnd,
  };
  for (const std::string& table : damaged) EXPECT_EQ(look_up(table, "K"), "error 8");
  // Size 0 is left out, because an empty table counts as one without the section.
  for (std::size_t size = 1; size < install.size(); ++size) {
    EXPECT_EQ(look_up(install.substr(0, size), "K"), "error 8") << size;
  }
}

TEST(Fields, TurnTheServersTextsIntoOurs) {
  EXPECT_EQ(FieldToString("A C     "), "A C");
  // The zero ends the text, and the blanks before it stay.
  EXPECT_EQ(FieldToString("AB \0C   "s), "AB ");
  EXPECT_EQ(FieldToString("        "), "");
  EXPECT_EQ(ReplacePrefix(R"(\\Srv\PKG\a.pck)", R"(\\srv\pkg)", "Y:"), R"(Y:\A.PCK)");
  EXPECT_EQ(ReplacePrefix(R"(X\\SRV\A.PCK)", R"(\\SRV)", "Y:"), std::nullopt);
  EXPECT_EQ(relocated("z:backup.pkg   ", "Y:"), "Y:BACKUP.PKG");
  EXPECT_EQ(relocated("               ", "Y:"), "");
}

}  // namespace
}  // namespace control
