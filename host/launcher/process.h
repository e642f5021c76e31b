// Starts one DOS program as a process, and learns how it ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "pc/host_process.h"

namespace launcher {

struct Outcome {
  pc::Farewell farewell;
  int exit_code;  // as a shell would give it: 128 and the signal's number for a killed process
  std::optional<pc::RefusedCall> refused_call;  // the program's latest call, refused by a server

  bool crashed() const { return farewell == pc::Farewell::none; }
};

// What the new process does. It ends in pc::be_program, in this executable or another.
using Become = std::function<void(const std::string& dos_path)>;

// The break keys belong to the program while it runs, and it does not outlive the launcher.
Outcome start(const std::filesystem::path& workstation, const std::string& dos_path,
              const Become& become);

// Whether the path's file name is that of one of the system's six programs.
bool is_system_program(const std::string& dos_path);
// Becomes that program: its executable lies beside the launcher's.
void become_system_program(const std::string& dos_path);
// Has DOS load a .COM or .EXE file, or the command interpreter read a .BAT file.
[[noreturn]] void become_dos_program(const std::string& dos_path, const std::string& arguments);

}  // namespace launcher
