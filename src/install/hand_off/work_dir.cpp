/*
 * Enters a directory by selecting its drive first and changing the directory second, with the
 * place left behind saved before the move so that RestoreWorkDir can go back through the same
 * go_to.
 */
#include "install/hand_off/work_dir.h"

#include "dbcs/text.h"
#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace install {

using machine::Error;

namespace {

Error select_drive_of(std::string_view directory) {
  return platform::DosSelectDisk(platform::drive_number(directory.front()));
}

Error go_to(std::string& directory) {
  dbcs::make_upper(directory);
  if (const Error error = select_drive_of(directory); failed(error)) return error;
  const Error error = platform::DosChDir(directory);
  return error == Error::path_not_found ? kWorkDirNotFound : error;
}

}  // namespace

Error QXLCCCCD(std::string& directory, std::string& saved) {
  if (directory.size() > platform::kRootSize && dbcs::ends_with_backslash(directory)) {
    directory.pop_back();
  }

  const auto current = platform::current_directory();
  if (!current) return current.error();
  saved = *current;

  // In C:\APP the pair is at 1 and passes; APP or an empty string has none and stops here, before
  // front() would need a character.
  if (dbcs::find(directory, ":\\") > 1) return kWorkDirNotAbsolute;
  const Error error = go_to(directory);
  // The other drive may be one of the server's, which is about to be detached.
  if (failed(error)) select_drive_of(saved);
  return error;
}

Error RestoreWorkDir(std::string saved) {
  platform::print("\n ");
  return saved.empty() ? kWorkDirNotFound : go_to(saved);
}

}  // namespace install
