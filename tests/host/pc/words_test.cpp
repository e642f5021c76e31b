// The expansion of a command line's % marks, as the launcher gives it the SET and PATH lines of
// AUTOEXEC.BAT: with no arguments.
#include "pc/shell/words.h"

#include <gtest/gtest.h>

namespace {

std::string expanded(std::string_view line) {
  return pc::shell::substituted(line, {}, [](std::string_view name) -> std::string {
    if (name == "PATH") return R"(C:\)";
    if (name == "HOME") return "H";
    return "";
  });
}

TEST(Substituted, MarksInALineWithoutArguments) {
  // clang-format off
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"50%", "50"},
      {"a%%b", "a%b"},
      {"100%%", "100%"},
      {"x%1y%z", "xyz"},
      {"a % b", "a  b"},
      {"%", ""},
      {"50%x", "50x"},
      {"%0%9", ""},
      {"%NONE%x", "x"},
      {R"(%PATH%;D:\TOOLS)", R"(C:\;D:\TOOLS)"},
      {"%HOME%%HOME%", "HH"},
      {"a%HOME%b%", "aHb"},
  };
  // clang-format on
  for (const auto& [line, result] : cases) EXPECT_EQ(expanded(line), result) << line;
}

}  // namespace
