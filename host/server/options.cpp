// Checks of options that several subcommands share.
#include <CLI/CLI.hpp>

#include "numbers.h"
#include "pc/config.h"
#include "server/commands.h"

namespace server {

CLI::Validator country_code() {
  return CLI::Validator(
      [](std::string& given) -> std::string {
        const std::vector<u16> known = pc::known_countries();
        const auto number = host::whole_number(given, UINT16_MAX);
        if (number && std::ranges::count(known, *number) != 0) {
          given = std::to_string(*number);  // which CLI11 would read as octal after a 0
          return {};
        }
        const std::string wrong = number ? "DOS here has no tables for country " + given
                                         : "'" + given + "' is no country code";
        return wrong + "; give one of " + pc::known_countries_text();
      },
      "COUNTRY");
}

}  // namespace server
