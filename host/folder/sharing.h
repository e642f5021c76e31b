// Who has which file open, and what they deny to others. Any thread may call.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "folder/lookup.h"

namespace folder {

// What an open mode does with a file, and what it does not let others do.
struct Claim {
  bool reads = false;
  bool writes = false;
  bool denies_reading = false;
  bool denies_writing = false;

  // Nothing for a mode that DOS does not have.
  static std::optional<Claim> of_mode(u8 mode);
};

class Claims {
 public:
  // Whether a claim goes together with those that are held.
  bool admit(Inode file, const Claim& claim);
  // It is held for as long as the answer lives, which must not be longer than this object.
  std::shared_ptr<const Claim> hold(Inode file, const Claim& claim);

 private:
  std::mutex mutex_;
  std::multimap<Inode, Claim> held_;
};

}  // namespace folder
