// Finding the program that a record names, and running it.
#pragma once

#include <string>

#include "install/hand_off/record.h"
#include "utilities/extrun/failure.h"

namespace utilities {

struct Command {
  bool is_batch = false;
  std::string program;  // its full name
  std::string tail;     // for a batch file, the command interpreter's
};

// Checks the record's program and parameters. A program that has no full name is looked for on
// PATH, and gets it in the record as well.
Trouble prepare_command(install::ExtRecord& record, Command& command);

// Runs it with the master environment. Answers its exit code, or the DOS error of its start.
u8 RunProgram(const Command& command);

}  // namespace utilities
