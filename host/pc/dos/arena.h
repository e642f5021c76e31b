// Conventional memory: the chain of memory blocks. All its state is in the blocks' headers.
//
// A block is named by the segment behind its header, and sizes are in paragraphs. Every call
// answers error 7 when the chain is damaged.
#pragma once

#include <vector>

#include "folder/result.h"
#include "machine/dos_structures.h"

namespace pc::dos {

using folder::Result;
using machine::Error;

namespace arena {

constexpr u16 kFirstHeader = 0x0400;
constexpr u16 kEnd = 0xA000;
constexpr u16 kOwnedByDos = 0x0008;

// Makes all of it one free block.
void reset();

// The first block that is large enough; 8 when there is none.
Result<u16> allocate(u16 size, u16 owner);
// The most that allocate() would give.
u16 largest_free();
// 9 when there is no such block.
Error free(u16 block);
// When it cannot grow that far it grows as far as it can, and the answer is 8.
Error resize(u16 block, u16 size);
void free_all_of(u16 owner);
// All of them, free ones too; none when the chain is damaged.
std::vector<u16> blocks();

inline machine::MemoryBlock& header_of(u16 block) {
  return machine::at<machine::MemoryBlock>(machine::far_ptr(block - 1));
}

}  // namespace arena
}  // namespace pc::dos
