// Into a program's working directory and out again. The agent does it to find a wrong one before
// it hands the program over; the runner does it around the program.
#pragma once

#include <string>

#include "machine/errors.h"

namespace install {

// The two answers of our own. Any other failure is the error number of the call that failed.
constexpr machine::Error kWorkDirNotAbsolute{9};  // it must begin with a drive, colon and backslash
constexpr machine::Error kWorkDirNotFound{10};

// Makes `directory` current, drive and all, and leaves in `saved` where we were. `directory` loses
// a trailing backslash and is put into upper case. After a failure we are still where we were.
machine::Error QXLCCCCD(std::string& directory, std::string& saved);

// Goes back to `saved`, and starts a new line on standard output.
machine::Error RestoreWorkDir(std::string saved);

}  // namespace install
