// The library's table of tokenizer slots on a host of the test's own, which can also fail.
#include <gtest/gtest.h>

#include <vector>

#include "dbcs/protected_mode/host.h"

namespace {

struct {
  protected_mode::Thread thread{.id = 1, .serial = 1};
  u16 allocate = 0;
  u16 request = 0;
  std::vector<std::size_t> allocated;  // the size of each segment asked for
  std::vector<std::size_t> resized;    // and of each resize
} host;

alignas(std::max_align_t) std::byte segment_space[1 << 16];

char*& slot_of(u16 id, u64 serial) {
  host.thread = {.id = id, .serial = serial};
  return dbcs::continuation();
}

}  // namespace

namespace protected_mode {

const Thread& this_thread() { return host.thread; }
u16 DosAllocSeg(std::size_t size, void*& segment) {
  host.allocated.push_back(size);
  if (host.allocate == 0) segment = segment_space;
  return host.allocate;
}
u16 DosReallocSeg(std::size_t size, void*) {
  host.resized.push_back(size);
  return size <= sizeof segment_space ? host.allocate : 8;
}
u16 DosSemRequest(RamSemaphore&) { return host.request; }
u16 DosSemClear(RamSemaphore&) { return 0; }
u16 DosGetDBCSEv(dbcs::Ranges&) { return 0; }
u16 DosWrite(u16 handle, std::string_view text) {
  return write(handle, text.data(), text.size()) < 0;
}
void DosExit(u16 code) { std::_Exit(code); }

}  // namespace protected_mode

TEST(SlotTable, GrowsBy32ThreadsAndKeepsWhatEachThreadHolds) {
  char text[] = "ab";
  slot_of(1, 1) = &text[0];
  slot_of(33, 2) = &text[1];
  slot_of(64, 3) = &text[2];
  ASSERT_EQ(host.allocated.size(), 1U);
  ASSERT_EQ(host.resized.size(), 1U);
  EXPECT_EQ(host.resized[0], 2 * host.allocated[0]);
  slot_of(65, 4);
  ASSERT_EQ(host.resized.size(), 2U);
  EXPECT_EQ(host.resized[1], 3 * host.allocated[0]);

  EXPECT_EQ(slot_of(1, 1), &text[0]);
  EXPECT_EQ(slot_of(33, 2), &text[1]);
  EXPECT_EQ(slot_of(64, 3), &text[2]);
  // A thread that is given the id of one that has ended starts afresh.
  EXPECT_EQ(slot_of(33, 5), nullptr);
  EXPECT_EQ(host.allocated.size(), 1U);
}

// Each asks for a thread beyond any table, so that the table has to grow. The host fails only in
// the child that ends.
TEST(SlotTableDeathTest, EndsTheProcessWhenTheHostFails) {
  EXPECT_EXIT(
      {
        host.allocate = 8;
        slot_of(1000, 100);
      },
      testing::ExitedWithCode(255), "R6016\r\n- not enough space");
  EXPECT_EXIT(
      {
        host.request = 6;
        slot_of(2000, 200);
      },
      testing::ExitedWithCode(255), "R6017\r\n- unexpected multi");
}
