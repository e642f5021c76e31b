// What several steps need to know of a request's entries, or do with them.
#pragma once

#include <string>

#include "control/anchor.h"

namespace install {

// The directory that a target field names. Every step reads it through here, so that what is
// backed up, installed and put back is one and the same directory. It ends at the first blank or
// control character, and a bare drive stands for its root.
std::string target_in(std::string_view field, std::size_t longest = 128);

// Whether the target begins with a letter, as a drive's does. If not, it is reported as an invalid
// drive: an empty target in particular must never be taken for the root.
bool check_target(std::string_view target);

// The drive that a target begins with, as its letter and a colon.
platform::Insert drive_insert(std::string_view target);

// Only when DOS says so: a server that cannot be asked has not lost the file.
bool packed_file_is_gone(const control::Entry& entry);

// Deletes the entry's backup or list through the anchor's file block, and answers that block's
// result. An entry that names none has nothing to delete.
platform::Triple delete_packed_file(control::Anchor& anchor, const control::Entry& entry);

}  // namespace install
