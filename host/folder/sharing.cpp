#include "folder/sharing.h"

#include <algorithm>

#include "machine/dos.h"

namespace folder {
namespace {

bool denies(const Claim& one, const Claim& other) {
  return (one.denies_reading && other.reads) || (one.denies_writing && other.writes);
}

}  // namespace

std::optional<Claim> Claim::of_mode(u8 mode) {
  using namespace machine::open_mode;
  const u8 access = mode & kAccessMask;
  const u8 sharing = mode & kSharingMask;
  if (access > kReadWrite || sharing > kDenyNone) return {};
  return Claim{.reads = access != kWrite,
               .writes = access != kRead,
               .denies_reading = sharing == kDenyAll || sharing == kDenyRead,
               .denies_writing = sharing == kDenyAll || sharing == kDenyWrite};
}

bool Claims::admit(Inode file, const Claim& claim) {
  const std::lock_guard lock(mutex_);
  const auto [first, last] = held_.equal_range(file);
  return std::none_of(first, last, [&](const auto& held) {
    return denies(held.second, claim) || denies(claim, held.second);
  });
}

std::shared_ptr<const Claim> Claims::hold(Inode file, const Claim& claim) {
  const std::lock_guard lock(mutex_);
  const auto held = held_.emplace(file, claim);
  return {&held->second, [this, held](const Claim*) {
            const std::lock_guard release_lock(mutex_);
            held_.erase(held);
          }};
}

}  // namespace folder
