// Tidying up directories that a request has emptied.
#pragma once

#include <string_view>

#include "machine/errors.h"

namespace control {

struct TreeRemoval {
  // Why the tree stays, as a primary: 0 no reason, 4 a directory could not be searched, 8 one could
  // not be removed, 16 there is a file in it.
  u16 severity = 0;
  bool stopped = false;  // false also for a directory that was not there
  machine::Error error = machine::Error::none;
  bool removed = false;  // the directory itself is gone
};

// Removes every directory of the tree that holds no file, deepest first. It refuses, as for a file,
// a path that is empty or leads to the root of a drive: that would sweep the whole drive.
TreeRemoval RemoveEmptyTree(std::string_view directory);

// False when it stays.
bool RemoveDir(std::string_view directory);

// Asks DOS anew for the country's double-byte ranges.
machine::Error LoadDbcsRanges();

}  // namespace control
