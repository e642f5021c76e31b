#include "dbcs/library.h"
#include "dbcs/system.h"

namespace {

// The flags of the upper half stand a second time before the table, where a negative char looks.
constexpr std::size_t kHalf = 128;
std::array<u8, 3 * kHalf> extended_table;

}  // namespace

const u8* const __DBCS_TYPE = &extended_table[kHalf];
u16 __DBCS_CP = 0;

i16 _INITDBCS() {
  const dbcs::Ranges ranges = dbcs::current_ranges();
  extended_table = {};
  for (const dbcs::Range& range : ranges) {
    if (range.ends_list()) break;
    for (unsigned byte = range.first; byte <= range.last; ++byte) extended_table[kHalf + byte] = 1;
  }
  std::copy_n(&extended_table[2 * kHalf], kHalf, extended_table.begin());
  __DBCS_CP = !ranges.front().ends_list();
  return i16(__DBCS_CP);
}
