// Drives, and the way from a name as a program gives it to the drive and the path that it means.
#pragma once

#include <optional>
#include <string_view>

#include "pc/dos/kernel.h"

namespace pc::dos {

// What serves a drive (0 is A:) at this moment; null when the letter is not in use.
FileSystem* file_system(Kernel& kernel, u8 drive);
bool is_remote(const Kernel& kernel, u8 drive);
// The drive that a function means by 0 for the current one, 1 for A: and so on, if it is in use.
std::optional<u8> numbered_drive(Kernel& kernel, u8 number);

// The current directory of a drive that is in use.
Path current_path(const Kernel& kernel, u8 drive);

enum class Wildcards { refused, allowed };

// Applies the current drive and directory, follows "." and "..", turns to upper case, cuts names
// down to 8.3 and spells "*" as question marks. No disk is looked at. The answer is 2 when the last
// name is malformed, and 3 for any other fault.
Result<Path> resolve(Kernel& kernel, std::string_view name, Wildcards = Wildcards::refused);
// The same for a name in real-mode memory.
Result<Path> resolve(Kernel& kernel, FarPtr name, Wildcards = Wildcards::refused);

}  // namespace pc::dos
