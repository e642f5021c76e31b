#include "redirector/names.h"

namespace redirector {

Result check_name(std::string_view name) {
  constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#$@";
  if (name.empty() || name.size() > 8) return Result::bad_parameter;
  return name.find_first_not_of(kAllowed) == name.npos ? Result::ok : Result::bad_character;
}

}  // namespace redirector
