// A workstation's folder: machine.ini, which describes the hardware, and a folder for each drive.
#pragma once

#include "pc/config.h"

namespace pc {

inline std::filesystem::path machine_ini(const std::filesystem::path& workstation) {
  return workstation / "machine.ini";
}

// Throws std::runtime_error with the file, the line and what to write instead. A drive's folder
// that the file does not mention is a fixed drive all the same.
Config read_machine_ini(const std::filesystem::path& workstation);

// The text of a machine.ini that describes `config`, with a comment on every choice.
std::string machine_ini_text(const Config& config);

}  // namespace pc
