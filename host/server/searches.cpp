#include "server/searches.h"

#include "redirector/wire.h"

namespace server {

using machine::Error;

u16 Searches::add(std::shared_ptr<folder::Folder> folder, folder::Search search) {
  constexpr u16 kLastHandle = redirector::wire::Search::kNew - 1;
  do {
    last_handle_ = last_handle_ % kLastHandle + 1;
  } while (find(last_handle_) != open_.end());
  dropped_[last_handle_] = false;
  open_.push_front({last_handle_, std::move(folder), std::move(search)});
  if (open_.size() > kMost) {
    dropped_[open_.back().handle] = true;
    open_.pop_back();
  }
  return last_handle_;
}

folder::Result<folder::Entry> Searches::next(u16 handle) {
  const auto found = find(handle);
  if (found == open_.end()) return dropped_[handle] ? Error::invalid_handle : Error::no_more_files;
  open_.splice(open_.begin(), open_, found);
  folder::Result<folder::Entry> entry = found->search.next();
  if (found->search.finished()) open_.erase(found);
  return entry;
}

void Searches::end(u16 handle) {
  if (const auto found = find(handle); found != open_.end()) open_.erase(found);
}

std::list<Searches::Open>::iterator Searches::find(u16 handle) {
  return std::ranges::find(open_, handle, &Open::handle);
}

}  // namespace server
