// The texts of a request, as the server writes them and as this workstation needs them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace control {

// The text of a fixed-width field: up to its NUL if it has one, or else without trailing blanks.
std::string FieldToString(std::string_view field);

// `name` in upper case, with `old_prefix` (in any case) replaced. Nothing when it has no such
// prefix.
std::optional<std::string> ReplacePrefix(std::string_view name, std::string_view old_prefix,
                                         std::string_view new_prefix);

// `place` followed by the file name of a path field, in upper case. A field that names no file
// gives an empty text, and not the place itself.
std::string relocated(std::string_view field, std::string_view place);

}  // namespace control
