// The interpreter's commands for files and directories. Each stops at its first failure and answers
// the DOS error; 87 stands for arguments that make no sense.
#pragma once

#include <string_view>

#include "folder/names.h"
#include "machine/errors.h"

namespace pc::shell {

using FileCommand = machine::Error (*)(const folder::Charset&, std::string_view arguments);

// Null when the name, which is in upper case, is none of them.
FileCommand file_command(std::string_view name);

// A directory or drive, and a name in it.
std::string joined(const folder::Charset& charset, std::string_view directory,
                   std::string_view name);
std::string_view last_name(const folder::Charset& charset, std::string_view path);

}  // namespace pc::shell
