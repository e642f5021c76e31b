// The storage services: blocks of DOS memory, which the caller owns until it releases them.
#pragma once

#include "machine/machine.h"
#include "platform/blocks/block.h"

namespace platform {

struct StorageBlock : ServiceBlock {
  static constexpr std::string_view kIdentifier = "QXLCS0MB";
  static constexpr u16 kSize = 52;

  StorageBlock() : ServiceBlock(kIdentifier, kSize) {}

  // Leaves the address in `storage`, or answers kExhausted. The memory is not cleared.
  Pair allocate(u16 bytes);
  Pair release(machine::FarPtr address);

  machine::FarPtr storage{};
  u16 size = 0;
  u16 caller_flag = 0;  // the services do not read it
};

Image image(const StorageBlock& block);

void QXLCSPM0(StorageBlock& block);  // allocate
void QXLCSPM3(StorageBlock& block);  // release

}  // namespace platform
