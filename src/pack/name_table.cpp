#include "pack/name_table.h"

#include <algorithm>
#include <tuple>

namespace pack {

bool NameTable::NameSeen(const std::string& directory, const platform::Entry& file) {
  const u32 number = directories_.try_emplace(directory, u32(directories_.size())).first->second;
  Name given{.directory = number, .time = file.time};
  file.name.copy(given.name.data(), given.name.size());

  const auto [first, last] =
      std::equal_range(names_.begin(), names_.end(), given, [](const Name& a, const Name& b) {
        return std::tie(a.directory, a.name) < std::tie(b.directory, b.name);
      });
  if (first != last) return first->time == file.time;
  names_.insert(first, given);
  return false;
}

}  // namespace pack
