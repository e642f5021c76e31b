// Sets a workstation up, ready to run.
#pragma once

#include <filesystem>
#include <string>

#include "pc/config.h"

namespace launcher {

// Drive C:, an empty diskette drive, and the address of one server.
pc::Config standard_hardware(const std::string& server, const std::string& address);

// Throws std::runtime_error, naming the setting and the rule, for hardware on which the agent
// cannot start or install: a last_drive that leaves fewer letters from D: up than the server's
// directories take.
void check_hardware(const pc::Config& hardware, const std::filesystem::path& workstation);

// Writes machine.ini and puts the agent's files on drive C:. The agent's lines go in front of an
// AUTOEXEC.BAT that is there. Throws std::runtime_error for a folder that is a workstation already,
// and as check_hardware does.
void init(const std::filesystem::path& workstation, const pc::Config& hardware,
          const std::string& name, const std::string& server);

}  // namespace launcher
