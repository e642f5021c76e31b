// The subcommands of skvr-server. Each lives in a file of its own, and adds itself with its options
// and a callback. A callback fails by throwing: the exception's text is shown, and the exit code
// is 2.
#pragma once

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace server {

void add_serve_command(CLI::App& app);
void add_pack_command(CLI::App& app);

// For --country: a country code for which DOS has tables here.
CLI::Validator country_code();

}  // namespace server
