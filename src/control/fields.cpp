#include "control/fields.h"

#include "dbcs/text.h"

namespace control {

std::string FieldToString(std::string_view field) {
  const std::size_t nul = field.find('\0');
  return std::string(field.substr(0, nul != dbcs::npos ? nul : field.find_last_not_of(' ') + 1));
}

std::optional<std::string> ReplacePrefix(std::string_view name, std::string_view old_prefix,
                                         std::string_view new_prefix) {
  std::string result = dbcs::to_upper(name);
  if (!result.starts_with(dbcs::to_upper(old_prefix))) return std::nullopt;
  return result.replace(0, old_prefix.size(), new_prefix);
}

std::string relocated(std::string_view field, std::string_view place) {
  const std::string path = dbcs::to_upper(FieldToString(field));
  const std::size_t separator = dbcs::find_last_any(path, "\\:");
  const std::string name = separator == dbcs::npos ? path : path.substr(separator + 1);
  return name.empty() ? name : std::string(place) + name;
}

}  // namespace control
