#include "server/open_files.h"

namespace server {

u16 OpenFiles::add(char drive, std::shared_ptr<folder::Folder> folder, folder::File file) {
  // Handles go round, so that a stale one does not soon name another file.
  do {
    ++last_handle_;
  } while (last_handle_ == 0 || files_.contains(last_handle_));
  files_.emplace(last_handle_, Open{drive, std::move(folder), std::move(file)});
  return last_handle_;
}

folder::File* OpenFiles::find(u16 handle) {
  const auto found = files_.find(handle);
  return found == files_.end() ? nullptr : &found->second.file;
}

void OpenFiles::close_drive(char drive) {
  std::erase_if(files_, [&](const auto& entry) { return entry.second.drive == drive; });
}

}  // namespace server
