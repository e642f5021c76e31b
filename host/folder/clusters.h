// A disk's space, as DOS counts it.
#pragma once

#include <algorithm>

#include "folder/folder.h"

namespace folder {

constexpr u16 kSectorSize = 512;

struct Clusters {
  u8 sectors;  // in each
  u32 total;
  u32 free;
};

// In the smallest clusters of which there are at most `most`, for these give the most exact
// figures. What even the largest clusters cannot count is left out.
inline Clusters in_clusters(Space space, u32 most, u8 most_sectors) {
  u8 sectors = 1;
  while (sectors < most_sectors && space.total / kSectorSize / sectors > most) sectors *= 2;
  const auto count = [&](u64 bytes) {
    return u32(std::min<u64>(bytes / kSectorSize / sectors, most));
  };
  return {sectors, count(space.total), count(space.free)};
}

}  // namespace folder
