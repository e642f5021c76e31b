// The searches that are under way on a drive or a connection, by their handles.
//
// Programs abandon searches without a word. So one is forgotten as soon as it has nothing more to
// give, and when there are too many all the same, the one that has waited longest is dropped.
#pragma once

#include <bitset>
#include <list>
#include <memory>

#include "folder/folder.h"

namespace folder {

class Searches {
 public:
  static constexpr std::size_t kMost = 256;

  // Answers its handle, which is neither 0 nor FFFFh. A `folder` is kept for as long as the search.
  u16 add(Search search, std::shared_ptr<Folder> folder = {});
  // 18 after the last entry. A dropped search answers 6, lest half a listing pass for all of it.
  Result<Entry> next(u16 handle);
  bool under_way(u16 handle) { return find(handle) != open_.end(); }
  void end(u16 handle);

 private:
  static constexpr u16 kLastHandle = 0xFFFE;

  struct Open {
    u16 handle;
    std::shared_ptr<Folder> folder;
    Search search;
  };

  std::list<Open>::iterator find(u16 handle);

  std::list<Open> open_;  // the one last used comes first
  std::bitset<0x10000> dropped_;
  u16 last_handle_ = 0;
};

}  // namespace folder
