/*
 * Gets and frees DOS memory, with the address passed through the block's `storage` in both
 * directions.
 */
#include "platform/blocks/frame.h"
#include "platform/blocks/storage_block.h"
#include "platform/calls/process.h"

namespace platform {
namespace {

Triple allocate_storage(StorageBlock& block) {
  u16 segment = 0;
  const Error error = DosAllocSeg(block.size, segment);
  // After a failure `storage` still holds its earlier address, so look at the result first.
  if (!failed(error)) block.storage = machine::far_ptr(segment);
  return outcome(error);
}

// Only the segment counts here; the offset is ignored.
Triple release_storage(StorageBlock& block) { return outcome(DosFreeSeg(block.storage.segment)); }

}  // namespace

void QXLCSPM0(StorageBlock& block) { serve(block, "QXLCSPM0", allocate_storage); }
void QXLCSPM3(StorageBlock& block) { serve(block, "QXLCSPM3", release_storage); }

Pair StorageBlock::allocate(u16 bytes) {
  size = bytes;
  QXLCSPM0(*this);
  return result.pair;
}

Pair StorageBlock::release(machine::FarPtr address) {
  storage = address;
  QXLCSPM3(*this);
  return result.pair;
}

}  // namespace platform
