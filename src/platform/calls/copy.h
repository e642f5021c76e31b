// The call layer: copying files and trees. The conventions are those of calls/files.h.
#pragma once

#include "platform/calls/files.h"

namespace platform {

namespace copy_option {
constexpr u16 kNewOnly = 0;
constexpr u16 kReplace = 1;
constexpr u16 kAppend = 2;
}  // namespace copy_option

// Copies a file, or a directory with all below it, keeping times and attributes. A target that is
// a directory or a bare drive takes a file under its own name. A target that was begun and not
// finished is deleted, or cut back when it was appended to; of a tree, what was copied stays.
//
//   invalid_parameter  an unknown option, or `reserved` not 0
//   name_not_8_3       a path of more than 67 bytes
//   path_not_found     no source
//   bad_directory      a directory onto a file, or a target directory that cannot be made
//   access_denied      the target is read-only, is the source, or exists under kNewOnly
//   disk_full, or the error of the DOS call that failed
Error DosCopy(std::string_view source, std::string_view target, u16 option, u32 reserved = 0);

// Copies the bytes alone. Every failure is copy_failed, and leaves what was written.
Error CopyWholeFile(std::string_view target, std::string_view source);

}  // namespace platform
