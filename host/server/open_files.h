// The files that a connection holds open.
#pragma once

#include <map>
#include <memory>

#include "folder/folder.h"

namespace server {

class OpenFiles {
 public:
  static constexpr std::size_t kMost = 128;

  bool full() const { return files_.size() == kMost; }
  // Answers its handle.
  u16 add(char drive, std::shared_ptr<folder::Folder> folder, folder::File file);
  // Null for a handle that is not open.
  folder::File* find(u16 handle);
  bool close(u16 handle) { return files_.erase(handle) != 0; }
  void close_drive(char drive);

 private:
  struct Open {
    char drive;
    std::shared_ptr<folder::Folder> folder;
    folder::File file;
  };

  std::map<u16, Open> files_;
  u16 last_handle_ = 0;
};

}  // namespace server
