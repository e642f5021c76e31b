// skvr-workstation: sets a workstation up, powers it on, and starts its programs.
#include <CLI/CLI.hpp>

#include <iostream>

#include "launcher/environment.h"
#include "launcher/init.h"
#include "launcher/run.h"
#include "redirector/names.h"

namespace {

constexpr int kBadUsage = 2;

// These answer what is wrong, as CLI11 expects of a check.

std::string check_name(const std::string& name) {
  if (redirector::check_name(name) != redirector::Result::ok) {
    return "'" + name + "' is no network name: use 1 to 8 letters, digits, #, $ or @";
  }
  if (launcher::upper(name).find("REM") != std::string::npos) {
    return "choose a name without REM, which would make a remark of the loader's line";
  }
  return {};
}

std::string check_server(const std::string& server) {
  const std::size_t equals = server.find('=');
  if (equals == std::string::npos || server.find(':', equals) == std::string::npos) {
    return "expected NAME=ADDRESS:PORT, such as SERVER1=127.0.0.1:1139";
  }
  return check_name(server.substr(0, equals));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("A DOS workstation with the Skelvorantis agent on it.", "skvr-workstation");
  app.require_subcommand(1);
  std::string folder, name, server, program;

  CLI::App& init = *app.add_subcommand("init", "Set a workstation up, ready to run");
  init.add_option("DIR", folder, "Its folder: machine.ini and a folder for each drive")->required();
  init.add_option("--name", name, "Its network name, such as WS01")->required()->check(check_name);
  init.add_option("--server", server, "Its server, such as SERVER1=127.0.0.1:1139")
      ->required()
      ->check(check_server);

  CLI::App& run = *app.add_subcommand("run", "Power on, and work through the server's requests");
  run.add_option("DIR", folder, "The workstation's folder")->required();
  run.footer(
      "Ends with 0 when nothing is left to do or the server is out of reach, 214 when a request\n"
      "failed or has to wait, 1 after a break key, and 70 when a program crashed.");

  CLI::App& exec = *app.add_subcommand("exec", "Run one program, and end with its exit code");
  exec.add_option("DIR", folder, "The workstation's folder")->required();
  exec.add_option("PROGRAM", program, R"(A DOS path in quotes, such as 'C:\SKVR\BIN\INSAGENT.EXE')")
      ->required();
  std::vector<std::string> arguments;
  exec.add_option("ARGUMENTS", arguments, "Its command tail");
  exec.positionals_at_end();

  try {
    app.parse(argc, argv);
    if (run) return launcher::run(folder, std::cout);
    if (exec) return launcher::exec(folder, program, arguments, std::cerr);

    const std::size_t equals = server.find('=');
    const std::string server_name = server.substr(0, equals);
    launcher::init(folder, launcher::standard_hardware(server_name, server.substr(equals + 1)),
                   name, server_name);
    std::cout << launcher::upper(name) << " is set up. Start it with: skvr-workstation run "
              << folder << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kBadUsage;
  } catch (const std::exception& error) {
    std::cerr << "skvr-workstation: " << error.what() << '\n';
    return kBadUsage;
  }
}
