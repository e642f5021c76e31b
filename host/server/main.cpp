// skvr-server: serves workstations, packs their change files and writes their requests.
#include "command_line.h"
#include "server/commands.h"
#include "server/requests/commands.h"

int main(int argc, char** argv) {
  CLI::App app("The server side of Skelvorantis.", "skvr-server");
  server::add_serve_command(app);
  server::add_pack_command(app);
  server::add_request_commands(app);
  app.footer("Begin with: skvr-server serve DIR --name SERVER1\nEach command has --help.");
  return host::obey(app, argc, argv);
}
