#include "install/entries.h"

#include <algorithm>

#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"

namespace install {
using namespace platform;

std::string target_in(std::string_view field, std::size_t longest) {
  field = field.substr(0, longest);
  std::string target(field.begin(), std::ranges::find_if(field, [](u8 c) { return c <= ' '; }));
  if (target.size() == 2) target += '\\';
  return target;
}

bool check_target(std::string_view target) {
  if (!target.empty() && drive_number(target[0]) <= drive_number('Z')) return true;
  post(Message::target_drive_invalid, drive_insert(target));
  return false;
}

Insert drive_insert(std::string_view target) {
  return Insert::word(std::string(target.substr(0, 1)) + ':');
}

bool packed_file_is_gone(const control::Entry& entry) {
  if (entry.packed_file.view().empty()) return true;
  const Error error = FindStat(entry.packed_file.view()).error();
  return error == Error::file_not_found || error == Error::no_more_files;
}

Triple delete_packed_file(control::Anchor& anchor, const control::Entry& entry) {
  constexpr u16 kDeleteOption = 2;
  if (entry.packed_file.view().empty()) return kOk;
  anchor.file.delete_option = kDeleteOption;
  anchor.file.remove(entry.packed_file.view());
  return anchor.file.result;
}

}  // namespace install
