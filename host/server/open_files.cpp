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

std::shared_ptr<OpenFiles> Callers::add(std::string workstation) {
  auto files = std::make_shared<OpenFiles>();
  const std::scoped_lock lock(mutex_);
  std::erase_if(callers_, [](const Caller& caller) { return caller.files.expired(); });
  callers_.push_back({std::move(workstation), files});
  return files;
}

void Callers::evict_predecessors(std::string_view workstation, const OpenFiles& files) {
  std::vector<std::shared_ptr<OpenFiles>> predecessors;
  {
    const std::scoped_lock lock(mutex_);
    for (const Caller& caller : callers_) {
      std::shared_ptr<OpenFiles> theirs = caller.files.lock();
      if (theirs.get() == &files) break;
      if (theirs && caller.workstation == workstation) predecessors.push_back(std::move(theirs));
    }
  }
  // Only a newer connection ever waits for an older one, so this cannot deadlock.
  for (const std::shared_ptr<OpenFiles>& theirs : predecessors) {
    const std::scoped_lock lock(theirs->mutex);
    theirs->close_all();
  }
}

}  // namespace server
