// The subcommands of skvr-server that write requests and report on them.
#pragma once

#include <CLI/CLI.hpp>

namespace server {

// install, remove, execute, restart and status. Their callbacks throw std::runtime_error.
void add_request_commands(CLI::App& app);

}  // namespace server
