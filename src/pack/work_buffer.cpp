#include "pack/work_buffer.h"

#include <algorithm>

namespace pack {
namespace {

using namespace machine;

constexpr u32 kReserve = 257;  // paragraphs

u16 FirstArenaBlock() {
  Registers r{.ax = function(Function::list_of_lists)};
  call_dos(r);
  return at<le16>(far_ptr(r.es, u16(r.bx - sizeof(le16))));
}

// The most paragraphs that neighbouring free blocks give together; 0 when the chain is broken.
u32 LargestFreeRun(u16 first_block) {
  u32 largest = 0;
  u32 run = 0;  // with the headers of all its blocks, of which the first must stay one
  for (u32 segment = first_block; segment < kMemorySize / kParagraph;) {
    const auto& block = at<MemoryBlock>(far_ptr(u16(segment)));
    if (block.type != MemoryBlock::kMore && block.type != MemoryBlock::kLast) break;
    run = block.owner == 0 ? run + block.size + 1 : 0;
    if (run != 0) largest = std::max(largest, run - 1);
    if (block.type == MemoryBlock::kLast) return largest;
    segment += block.size + 1;
  }
  return 0;
}

}  // namespace

WorkBuffer WorkBuffer::AllocWorkBuffer(u32 size, Mode mode) {
  const bool triple = mode == Mode::triple;
  if (size > (triple ? kLargestTriple : kLargestPlain)) return {};
  const u32 run = LargestFreeRun(FirstArenaBlock());
  if (run <= kReserve) return {};
  const std::size_t granted =
      std::min(paragraphs(triple ? 3 * size : size), run - kReserve) * kParagraph;

  WorkBuffer buffer;
  buffer.memory_ = DosMemory(granted);
  if (!buffer) return {};
  buffer.input_size_ = triple ? granted / 3 : std::min<std::size_t>(granted, kLargestPlain);
  buffer.output_size_ = triple ? 2 * buffer.input_size_ : 0;
  return buffer;
}

}  // namespace pack
