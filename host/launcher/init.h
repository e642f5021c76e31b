// Sets a workstation up, ready to run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/config.h"

namespace launcher {

// Drive C:, an empty diskette drive, and the address of one server.
pc::Config standard_hardware(const std::string& server, const std::string& address);

// Throws std::runtime_error, naming the setting and the rule, for hardware on which the agent
// cannot start or install: a last_drive that leaves fewer letters from D: up than the server's
// directories take, a country whose tables DOS lacks, or a server's address that no workstation can
// call. So also for a workstation whose folder lies inside another's.
void check_hardware(const pc::Config& hardware, const std::filesystem::path& workstation);

// What the loader needs in the BIN directory under `base` to start the agent: the batch file, then
// the copy of the command interpreter that runs it. DOS paths.
std::vector<std::string> start_files(const std::string& base);

// Throws std::runtime_error, naming the first of the start files that is missing, when the agent
// could not be started on this workstation, as after its remover has run.
void check_agent_is_there(const pc::Config& config, const std::string& base);

// Writes machine.ini and puts the agent's files on drive C:, the start files among them. The
// agent's lines go in front of an AUTOEXEC.BAT that is there. Throws std::runtime_error for a
// folder that is a workstation already, or is or lies in a server's folder, and as check_hardware
// does. Nothing is made then.
void init(const std::filesystem::path& workstation, const pc::Config& hardware,
          const std::string& name, const std::string& server);

}  // namespace launcher
