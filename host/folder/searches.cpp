#include "folder/searches.h"

#include <algorithm>

namespace folder {

u16 Searches::add(Search search, std::shared_ptr<Folder> folder) {
  do {
    last_handle_ = last_handle_ % kLastHandle + 1;
  } while (under_way(last_handle_));
  dropped_[last_handle_] = false;
  if (search.finished()) return last_handle_;
  open_.push_front({last_handle_, std::move(folder), std::move(search)});
  if (open_.size() > kMost) {
    dropped_[open_.back().handle] = true;
    open_.pop_back();
  }
  return last_handle_;
}

Result<Entry> Searches::next(u16 handle) {
  const auto found = find(handle);
  if (found == open_.end()) return dropped_[handle] ? Error::invalid_handle : Error::no_more_files;
  open_.splice(open_.begin(), open_, found);
  Result<Entry> entry = found->search.next();
  if (found->search.finished()) open_.erase(found);
  return entry;
}

void Searches::end(u16 handle) {
  if (const auto found = find(handle); found != open_.end()) open_.erase(found);
}

std::list<Searches::Open>::iterator Searches::find(u16 handle) {
  return std::ranges::find(open_, handle, &Open::handle);
}

}  // namespace folder
