// Checks of options that several subcommands share.
#include <CLI/CLI.hpp>

#include "pc/config.h"
#include "server/commands.h"

namespace server {

CLI::Validator country_code() {
  return CLI::Validator(
      [](const std::string& given) -> std::string {
        const std::vector<u16> known = pc::known_countries();
        if (std::ranges::count(known, std::atoi(given.c_str())) != 0) return {};
        std::string list;
        for (const u16 number : known) list += (list.empty() ? "" : ", ") + std::to_string(number);
        return "DOS here has no tables for country " + given + "; give one of " + list;
      },
      "COUNTRY");
}

}  // namespace server
