// The files that connections hold open.
//
// A workstation that has lost its power calls again while its old connection still seems alive,
// and must not be locked out by that connection's files. So the newer connection of a name may
// close what the older ones hold.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "folder/folder.h"

namespace server {

// Those of one connection. Hold `mutex` to use them.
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
  void close_all() { files_.clear(); }

  std::mutex mutex;

 private:
  struct Open {
    char drive;
    std::shared_ptr<folder::Folder> folder;
    folder::File file;
  };

  std::map<u16, Open> files_;
  u16 last_handle_ = 0;
};

// Those of every connection. Any number of threads may use it.
class Callers {
 public:
  std::shared_ptr<OpenFiles> add(std::string workstation);
  // Closes the files of the connections that the workstation made before the one that holds
  // `files`.
  void evict_predecessors(std::string_view workstation, const OpenFiles& files);

 private:
  struct Caller {
    std::string workstation;
    std::weak_ptr<OpenFiles> files;
  };

  std::mutex mutex_;
  std::vector<Caller> callers_;  // in the order of their calls
};

}  // namespace server
