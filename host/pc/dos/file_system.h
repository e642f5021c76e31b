// What the file functions ask of a drive and of an open file, local or not.
#pragma once

#include <memory>
#include <string>

#include "folder/file.h"
#include "machine/dos_structures.h"

namespace pc::dos {

using folder::Result;
using machine::Error;
using machine::FarPtr;

// A name that has been made canonical.
struct Path {
  u8 drive = 0;      // 0 is A:
  std::string root;  // "C:\", or "\\SERVER\RESOURCE:\"
  std::string rest;  // "DIR\NAME.EXT"; empty for the root
  std::string name;  // the last name of `rest`
  bool trailing_separator = false;

  std::string full() const { return root + rest; }
};

// An open file or device. Its position, size and time are kept in its open-file entry.
class Stream {
 public:
  explicit Stream(machine::OpenFile& entry) : entry_(entry) {}
  virtual ~Stream() = default;

  machine::OpenFile& entry() const { return entry_; }

  virtual Result<u16> read(FarPtr buffer, u16 count) = 0;
  // A count of 0 makes the position the end of the file.
  virtual Result<u16> write(FarPtr buffer, u16 count) = 0;
  virtual Error seek_from_end(i32 distance) = 0;
  virtual bool input_ready() { return entry_.position < entry_.size; }
  // The entry has been given a new date and time.
  virtual Error time_changed() { return Error::none; }
  virtual Error commit() { return Error::none; }
  // Only a redirector knows locks; a local file answers as under a DOS without SHARE.
  virtual Error lock(bool /*release*/, const machine::Registers& /*range*/) {
    return Error::invalid_function;
  }
  // Its last handle is being closed.
  virtual Error close() { return Error::none; }

 private:
  machine::OpenFile& entry_;
};

struct OpenRequest {
  u16 mode = 0;
  u8 action = machine::open_action::kOpenExisting;
  u8 attributes = 0;
  bool extended = false;                                          // it came by function 6Ch
  folder::File::Outcome outcome = folder::File::Outcome::opened;  // the answer to such a one
};

struct DiskSpace {
  u16 sectors_per_cluster;
  u16 sector_size;
  u16 free_clusters;
  u16 total_clusters;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Result<std::unique_ptr<Stream>> open(const Path& path, OpenRequest& request,
                                               machine::OpenFile& entry) = 0;
  virtual Result<u16> attributes(const Path& path) = 0;
  virtual Error set_attributes(const Path& path, u16 attributes) = 0;
  virtual Error remove(const Path& path) = 0;
  virtual Error rename(const Path& from, const Path& to) = 0;
  virtual Error make_directory(const Path& path) = 0;
  virtual Error remove_directory(const Path& path) = 0;
  // Whether it can be the current directory.
  virtual Error enter_directory(const Path& path) = 0;
  // `found.search` comes filled in with the drive, the pattern and the attributes.
  virtual Error find_first(const Path& pattern, machine::FindData& found) = 0;
  virtual Error find_next(machine::FindData& found) = 0;
  virtual Result<DiskSpace> space() = 0;
};

}  // namespace pc::dos
