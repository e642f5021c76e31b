// The calls that judge or qualify a name, and change nothing.
#include <algorithm>

#include "dbcs/text.h"
#include "platform/calls/files.h"
#include "platform/calls/gate.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

// The directory of `path` from the root on.
std::string directory_part(std::string_view path) {
  const std::string_view given = parent_path(without_drive(path));
  if (without_drive(path).starts_with('\\')) return std::string(given);
  const std::string current = current_directory(has_drive(path) ? path.front() : '\0').value_or({});
  return given.empty() ? std::string(without_drive(current))
                       : join_path(without_drive(current), given);
}

Error qualify(std::string_view path, std::span<char> buffer) {
  u16 attributes = 0;
  if (const Error error = DosIntGetAttr(path, attributes); failed(error)) return error;
  const auto name = canonical_name(path);
  if (!name) return name.error();
  if (name->size() >= buffer.size()) return Error::buffer_too_small;
  buffer[dbcs::to_upper(*name).copy(buffer.data(), buffer.size())] = '\0';
  return Error::none;
}

}  // namespace

NameForm CheckName83(std::string_view path) {
  if (path.empty() || dbcs::find(path, R"(\\)") != dbcs::npos) return NameForm::bad;
  if (path.front() != '\\' && path.size() > 2 && path[2] == ':') return NameForm::bad;

  bool after_dot = false;
  for (std::string_view rest = without_drive(path);;) {
    const std::size_t end = dbcs::find_any(rest, R"(\.)");
    const bool before_dot = end != dbcs::npos && rest[end] == '.';
    const std::size_t limit =
        after_dot && !before_dot ? machine::kExtensionSize : machine::kStemSize;
    if (rest.substr(0, end).size() > limit) return NameForm::bad;
    if (end == dbcs::npos) return NameForm::good;
    after_dot = before_dot;
    rest.remove_prefix(end + 1);
  }
}

bool has_forbidden_character(std::string_view path) {
  return dbcs::find_any(path, kForbiddenInNames) != dbcs::npos ||
         dbcs::find(path, ':', dbcs::find(path, '\\')) != dbcs::npos;
}

bool is_plain_name(std::string_view name) {
  const bool control_character = std::ranges::any_of(name, [](char c) { return u8(c) < ' '; });
  return !name.empty() && !control_character && dbcs::find_any(name, R"(\:)") == dbcs::npos &&
         dbcs::find_any(name, kForbiddenInNames) == dbcs::npos;
}

Result<std::string> canonical_name(std::string_view path) {
  DataSegment& data = data_segment();
  if (!stage(path, data.name)) return Error::path_not_found;
  machine::Registers r{.ax = function(machine::Function::canonical_name)};
  r.set_ds_si(machine::address_of(&data.name));
  r.set_es_di(machine::address_of(&data.second_name));
  if (const Error error = dos(r); failed(error)) return error;
  return std::string(data.second_name.view());
}

Error DosQPathInfoName(std::string_view path, u16 level, std::span<char> buffer) {
  if (level != kFullNameLevel && level != kValidateLevel) return Error::invalid_level;
  if (CheckName83(path) == NameForm::bad) return Error::name_not_8_3;
  if (path.size() > path_limit::kWhole || directory_part(path).size() > path_limit::kDirectories) {
    return Error::invalid_name;
  }
  if (level == kFullNameLevel) return qualify(path, buffer);
  std::fill(buffer.begin(), buffer.end(), '\0');
  return has_forbidden_character(path) ? Error::invalid_name : Error::none;
}

}  // namespace platform
