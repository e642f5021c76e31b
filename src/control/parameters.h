// The parameter table of a packed file: named sections of keys, whose values may hold $(NAME).
//
//   section   u16 distance to the next section, u16 length, name, NUL, then its keys
//   key       u16 distance to the next key, u16 length, key, NUL, u16 length, value, NUL
//
// A distance of FFFFh ends a list. The table comes from outside, so nothing in it is trusted.
#pragma once

#include <string>
#include <string_view>

#include "machine/bytes.h"

namespace control {

enum class Lookup : u16 {
  found = 0,
  no_section = 1,  // also in an empty table
  no_key = 2,
  undefined_reference = 5,  // also "$(" without ")"
  too_many_references = 6,
  too_long = 7,   // more than 256 characters
  bad_table = 8,  // anywhere, it points outside itself, stands still, or has a text of over 255
};

// The values of $(WORKSTATNAME), $(TARGETDIR), $(SA) and $(SB).
struct Substitutions {
  std::string_view workstation;
  std::string_view target_directory;
  std::string_view image_a;
  std::string_view image_b;
};

// The value of a key in upper case, with a leading SA: or SB: replaced by that image drive and the
// first doubled backslash made single. Sections and keys must match in case. `value` is written
// only when it is found.
Lookup GetKeyValue(std::string_view table, std::string_view section, std::string_view key,
                   const Substitutions& given, std::string& value);

// The same with every reference expanded: from `given`, the section's keys, or those of $GLOBAL.
Lookup QXLCCCHS(std::string_view table, std::string_view section, std::string_view key,
                const Substitutions& given, std::string& value);

}  // namespace control
