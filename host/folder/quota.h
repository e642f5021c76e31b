// The space of a disk that has been given a size. Any thread may call.
//
// It keeps a running total, and adds the files up afresh only when it is asked how much is free or
// is about to refuse something. That is when it sees what other processes have done.
#pragma once

#include <filesystem>
#include <mutex>

#include "machine/bytes.h"

namespace folder {

class Quota {
 public:
  Quota(std::filesystem::path root, u64 size) : root_(std::move(root)), size_(size) {}

  u64 size() const { return size_; }
  u64 free();
  // Answers how many of the bytes a file may grow by. They count as used from now on.
  u64 take(u64 wanted);
  // Files have shrunk or gone.
  void give_back(u64 bytes);

 private:
  void count();

  std::mutex mutex_;
  std::filesystem::path root_;
  u64 size_;
  u64 free_ = 0;
};

}  // namespace folder
