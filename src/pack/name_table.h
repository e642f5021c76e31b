// The files that a pack has taken, so that none goes in twice.
//
// A backup may take thousands, on a machine that has no memory to spare. So each directory is kept
// once, and a file costs 20 bytes.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/runtime/directory.h"

namespace pack {

class NameTable {
 public:
  // Whether this file of that directory was given before, with the same time as at first.
  bool NameSeen(const std::string& directory, const platform::Entry& file);

 private:
  struct Name {
    u32 directory;
    std::array<char, sizeof "FILENAME.EXT" - 1> name;
    machine::FileTime time;
  };

  std::map<std::string, u32> directories_;  // numbered in the order of their coming
  std::deque<Name> names_;                  // by directory and name
};

}  // namespace pack
