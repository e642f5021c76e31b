#include "folder/quota.h"

#include <algorithm>

namespace folder {

namespace fs = std::filesystem;

u64 Quota::free() {
  const std::lock_guard lock(mutex_);
  count();
  return free_;
}

u64 Quota::take(u64 wanted) {
  const std::lock_guard lock(mutex_);
  if (wanted > free_) count();
  const u64 granted = std::min(wanted, free_);
  free_ -= granted;
  return granted;
}

void Quota::give_back(u64 bytes) {
  const std::lock_guard lock(mutex_);
  // With nothing free the disk may be overfull, and the next take() counts anyway.
  if (free_ != 0) free_ += bytes;
}

void Quota::count() {
  u64 used = 0;
  std::error_code walk_error;
  for (fs::recursive_directory_iterator entry(root_, walk_error), end; entry != end;
       entry.increment(walk_error)) {
    std::error_code error;
    if (!fs::is_regular_file(entry->symlink_status(error))) continue;
    const u64 length = entry->file_size(error);
    if (!error) used += length;
  }
  free_ = size_ - std::min(used, size_);
}

}  // namespace folder
