#include <CLI/CLI.hpp>

#include <iostream>

#include "server/commands.h"
#include "server/requests/commands.h"

int main(int argc, char** argv) {
  CLI::App app("The server side of Skelvorantis.", "skvr-server");
  app.require_subcommand(1);
  server::add_serve_command(app);
  server::add_pack_command(app);
  server::add_request_commands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  } catch (const std::exception& error) {
    std::cerr << "skvr-server: " << error.what() << '\n';
    return 2;
  }
  return 0;
}
