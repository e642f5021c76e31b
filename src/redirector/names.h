// The names of the network and of files, in the forms that NETBIOS and DOS keep them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "machine/dos_structures.h"
#include "redirector/redirector.h"

namespace redirector {

// Of a requester, a server or a resource: ok, bad_parameter or bad_character.
Result check_name(std::string_view name);

// "I" and seven digits. Each call stirs the time of day into `seed`.
std::string generate_name(u32& seed);

// What follows the last backslash.
std::string_view last_part(std::string_view path);

// In upper case, eight and three characters, blank-filled. "." and ".." stay as they are.
machine::DirectoryName directory_form(std::string_view name);

// Defined for this module, though nothing in the system calls them.
// directory_form, with every byte taken for a character.
machine::DirectoryName single_byte_directory_form(std::string_view name);
// As twelve hexadecimal digits.
using AdapterAddress = std::array<u8, 6>;
std::string adapter_address_text(const AdapterAddress& address);

}  // namespace redirector
