// The library's slot table on a host that fails.
#include <gtest/gtest.h>

#include "dbcs/protected_mode/host.h"

namespace {

// What the host's calls below return, 0 for success. Assigning the whole struct sets the member
// not named back to 0, so each case has one failure.
struct {
  u16 allocate = 0;
  u16 request = 0;
} answers;

}  // namespace

namespace protected_mode {

const Thread& this_thread() {
  static constexpr Thread kOnly{1, 1};
  return kOnly;
}
// Leaves the pointer as it was, even when it answers 0.
u16 DosAllocSeg(std::size_t, void*&) { return answers.allocate; }
u16 DosReallocSeg(std::size_t, void*) { return answers.allocate; }
u16 DosSemRequest(RamSemaphore&) { return answers.request; }
u16 DosSemClear(RamSemaphore&) { return 0; }
u16 DosGetDBCSEv(dbcs::Ranges&) { return 0; }
u16 DosWrite(u16 handle, std::string_view text) {
  return write(handle, text.data(), text.size()) < 0;
}
void DosExit(u16 code) { std::_Exit(code); }

}  // namespace protected_mode

TEST(SlotTableDeathTest, EndsTheProcessWhenTheHostFails) {
  answers = {.allocate = 8};
  // EXPECT_EXIT runs the call in a child process, so the table is still unused for the second
  // case.
  EXPECT_EXIT(dbcs::continuation(), testing::ExitedWithCode(255), "R6016\r\n- not enough space");
  answers = {.request = 6};
  EXPECT_EXIT(dbcs::continuation(), testing::ExitedWithCode(255), "R6017\r\n- unexpected multi");
}
