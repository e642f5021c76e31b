#include "platform/config/file_path.h"

#include "dbcs/text.h"
#include "platform/calls/files.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

Error CheckPathName(std::string_view path) {
  const std::size_t first = dbcs::find(path, '\\');
  const std::size_t last = dbcs::find_last(path, '\\');
  if (CheckName83(path.substr(last + 1)) == NameForm::bad) return Error::name_not_8_3;
  const bool bad = last - first + 1 > path_limit::kDirectories ||
                   path.size() > path_limit::kWhole || has_forbidden_character(path);
  return bad ? Error::invalid_name : Error::none;
}

enum class Kind { directory, file, nothing, unreachable };

Kind PathKind(std::string_view path) {
  // A root is no directory entry, and has no attributes to ask for.
  const std::string_view on_drive = without_drive(path);
  if (has_drive(path) && (on_drive.empty() || on_drive == "\\")) return Kind::directory;
  u16 attributes = 0;
  const Error error = DosQFileMode(path, attributes);
  if (failed(error)) return error == Error::file_not_found ? Kind::nothing : Kind::unreachable;
  return attributes & machine::attribute::kDirectory ? Kind::directory : Kind::file;
}

}  // namespace

bool is_usable_file_path(std::string_view path) {
  if (failed(CheckPathName(path))) return false;
  const Kind kind = PathKind(path);
  const std::string_view directory = parent_path(path);
  return (kind == Kind::file || kind == Kind::nothing) && !directory.empty() &&
         PathKind(directory) == Kind::directory;
}

}  // namespace platform
