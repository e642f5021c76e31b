// What skvr-workstation and skvr-server have in common: a command line that cannot be carried out
// is answered on standard error with what to do instead, and with the status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <iostream>

#include "numbers.h"

namespace host {

constexpr int kBadUsage = 2;

// A transform for an option that `read` reads as a number. What it refuses is answered with
// `complaint`; what it takes goes on to CLI11 in plain decimal, for CLI11 itself would take a sign
// or a blank, and read the digits after a 0 as octal.
inline CLI::Validator number_option(
    const std::function<std::optional<std::uint64_t>(std::string_view)>& read,
    const std::string& complaint) {
  return CLI::Validator(
      [read, complaint](std::string& given) -> std::string {
        const std::optional<std::uint64_t> value = read(given);
        if (!value) return "'" + given + "' " + complaint;
        given = std::to_string(*value);
        return {};
      },
      "");
}

// The same for a whole number up to `most`.
inline CLI::Validator number_option(std::uint64_t most = UINT64_MAX) {
  return number_option(
      [most](std::string_view text) { return whole_number(text, most); },
      "is no number up to " + std::to_string(most) + ": give decimal digits alone");
}

// Runs the callback of the one subcommand that is named. Answers 0, or kBadUsage when there is none
// or it throws.
inline int obey(CLI::App& app, int argc, char** argv) {
  const auto complain = [&app](const std::string& text) {
    std::cerr << app.get_name() << ": " << text << '\n';
    return kBadUsage;
  };
  try {
    app.require_subcommand(1)->parse(argc, argv);
    return 0;
  } catch (const CLI::Success& help) {
    return app.exit(help);
  } catch (const CLI::ValidationError& error) {
    // The line names the option and what is wrong with its value; the usage would bury it.
    return complain(error.what());
  } catch (const CLI::ParseError& error) {
    const bool mistyped = argc > 1 && app.get_subcommands().empty();
    const std::string what =
        mistyped ? "there is no command " + std::string(argv[1]) : error.what();
    const std::string usage = app.help();
    return complain(what + "\n\n" + usage.substr(0, usage.find_last_not_of('\n') + 1));
  } catch (const std::filesystem::filesystem_error& error) {
    return complain("cannot use " + error.path1().string() + " (" + error.code().message() +
                    "): check the path and its permissions");
  } catch (const std::exception& error) {
    return complain(error.what());
  }
}

}  // namespace host
