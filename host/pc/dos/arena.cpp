/*
 * Manages memory as a chain of blocks laid end to end, each found from the size of the one before.
 * Freeing just clears the owner; neighbouring free blocks are joined later, when allocate(),
 * largest_free() or resize() passes over them. Apart from reset() and free_all_of(), the calls
 * check the whole chain first, since a damaged header would lead the walk astray.
 */
#include "pc/dos/arena.h"

#include <algorithm>

namespace pc::dos::arena {
namespace {

using machine::MemoryBlock;

constexpr u16 kFirstBlock = kFirstHeader + 1;
constexpr u16 kNone = 0;
constexpr u16 kFree = 0;

u16 next_of(u16 block) {
  const MemoryBlock& header = header_of(block);
  // The extra 1 is the next header's paragraph: block 0x0401 of size 0x10 is followed by 0x0412.
  return header.type == MemoryBlock::kLast ? kNone : u16(block + header.size + 1);
}

bool is_header(u16 block) {
  const MemoryBlock& header = header_of(block);
  // Summed in 32 bits, as a damaged size could wrap round in 16 and seem to fit.
  return (header.type == MemoryBlock::kMore || header.type == MemoryBlock::kLast) &&
         u32{block} + header.size <= kEnd;
}

bool chain_is_whole() {
  // Each step moves up by at least one and is_header() refuses what passes kEnd, so even a damaged
  // chain cannot loop.
  for (u16 block = kFirstBlock; block != kNone; block = next_of(block)) {
    if (!is_header(block)) return false;
  }
  return true;
}

Error check_block(u16 wanted) {
  if (!chain_is_whole()) return Error::memory_blocks_destroyed;
  for (u16 block = kFirstBlock; block != kNone; block = next_of(block)) {
    if (block == wanted) return Error::none;
  }
  return Error::invalid_block;
}

void absorb_free_successors(u16 block) {
  MemoryBlock& header = header_of(block);
  for (u16 next = next_of(block); next != kNone && header_of(next).owner == kFree;
       next = next_of(block)) {
    header.type = header_of(next).type;
    header.size = u16(header.size + header_of(next).size + 1);
  }
}

// What lies beyond `size` becomes a free block.
void trim(u16 block, u16 size) {
  MemoryBlock& header = header_of(block);
  if (header.size <= size) return;
  // The rest inherits the old type before this block becomes kMore. Cutting 0x20 at 0x0401 to 0x10
  // leaves 0x0F at 0x0412, one paragraph going to the header; the rest may be of size 0.
  header_of(block + size + 1) = {header.type, kFree, u16(header.size - size - 1)};
  header.type = MemoryBlock::kMore;
  header.size = size;
}

// The first free block from `block` on, made as large as it can be.
u16 free_run_from(u16 block) {
  while (block != kNone && header_of(block).owner != kFree) block = next_of(block);
  if (block != kNone) absorb_free_successors(block);
  return block;
}

}  // namespace

void reset() { header_of(kFirstBlock) = {MemoryBlock::kLast, kFree, u16(kEnd - kFirstBlock)}; }

Result<u16> allocate(u16 size, u16 owner) {
  if (!chain_is_whole()) return Error::memory_blocks_destroyed;
  for (u16 run = free_run_from(kFirstBlock); run != kNone; run = free_run_from(next_of(run))) {
    if (header_of(run).size < size) continue;
    trim(run, size);
    header_of(run).owner = owner;
    return run;
  }
  return Error::not_enough_memory;
}

u16 largest_free() {
  if (!chain_is_whole()) return 0;
  u16 largest = 0;
  for (u16 run = free_run_from(kFirstBlock); run != kNone; run = free_run_from(next_of(run))) {
    largest = std::max<u16>(largest, header_of(run).size);
  }
  return largest;
}

Error free(u16 block) {
  const Error error = check_block(block);
  if (!failed(error)) header_of(block).owner = kFree;
  return error;
}

Error resize(u16 block, u16 size) {
  if (const Error error = check_block(block); failed(error)) return error;
  // Joining first serves both ways: growth gets its room, and a shrinking block's tail merges with
  // the free space behind it.
  absorb_free_successors(block);
  trim(block, size);
  return header_of(block).size == size ? Error::none : Error::not_enough_memory;
}

std::vector<u16> blocks() {
  if (!chain_is_whole()) return {};
  std::vector<u16> all;
  for (u16 block = kFirstBlock; block != kNone; block = next_of(block)) all.push_back(block);
  return all;
}

void free_all_of(u16 owner) {
  // Damage ends the walk here, but the owner's blocks before it are freed.
  for (u16 block = kFirstBlock; block != kNone && is_header(block); block = next_of(block)) {
    if (header_of(block).owner == owner) header_of(block).owner = kFree;
  }
}

}  // namespace pc::dos::arena
