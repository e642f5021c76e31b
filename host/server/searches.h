// The directory searches of one connection.
//
// Workstations abandon searches without a word. So one is forgotten as soon as it has nothing more
// to give, and when there are too many all the same, the one that has waited longest is dropped.
#pragma once

#include <bitset>
#include <list>
#include <memory>

#include "folder/folder.h"

namespace server {

class Searches {
 public:
  static constexpr std::size_t kMost = 256;

  // Answers its handle.
  u16 add(std::shared_ptr<folder::Folder> folder, folder::Search search);
  // 18 after the last entry. A dropped search answers 6, lest half a listing pass for all of it.
  folder::Result<folder::Entry> next(u16 handle);
  void end(u16 handle);

 private:
  struct Open {
    u16 handle;
    std::shared_ptr<folder::Folder> folder;
    folder::Search search;
  };

  std::list<Open>::iterator find(u16 handle);

  std::list<Open> open_;  // the one last used comes first
  std::bitset<0x10000> dropped_;
  u16 last_handle_ = 0;
};

}  // namespace server
