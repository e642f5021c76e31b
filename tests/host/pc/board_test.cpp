/*
 * Checks that one interrupt handler can pass control to an older one on the same stack frame, and
 * that far addresses reach host memory only within bounds.
 */
#include "pc/board.h"

#include <gtest/gtest.h>

namespace {

using namespace machine;

TEST(Board, HandlersChainOnOneFrameAndSeeTheWordAboveIt) {
  pc::Board board(true);
  const FarPtr older = board.add_routine([](Registers& r) {
    // The 0x1234 stored at SS:SP before the interrupt now lies just above the frame.
    r.ax = at<le16>(r.ss_sp() + kInterruptFrameSize);
    r.set_carry(true);
  });
  board.install(0x60, [older](Registers& r) { call(older, r); });

  Registers r{.ss = 0x2000, .sp = 0x100};
  at<le16>(r.ss_sp()) = 0x1234;
  interrupt(0x60, r);

  EXPECT_EQ(r.ax, 0x1234);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.sp, 0x100);
}

TEST(Board, MemoryIsBoundsChecked) {
  pc::Board board(true);
  const Bytes video = memory(far_ptr(0xB800, 0x21), 2);
  EXPECT_EQ(address_of(video.data()).linear(), 0xB8021U);
  EXPECT_FALSE(address_of(&board));
  EXPECT_DEATH(memory(far_ptr(0xF000), kMemorySize), "Machine stopped");
}

}  // namespace
