// The service that tells a program who it is.
#pragma once

#include <string>

#include "machine/machine.h"
#include "platform/blocks/block.h"

namespace platform {

struct ProcessBlock : ServiceBlock {
  static constexpr std::string_view kIdentifier = "QXLCS0PB";
  static constexpr u16 kSize = 162;

  ProcessBlock() : ServiceBlock(kIdentifier, kSize) {}

  std::string command_line;  // the path of the program file, in upper case
  u16 process_id = 0;
  u16 thread_id = 0;
  u16 parent_id = 0;
  machine::FarPtr environment{};  // its segment, and an offset into the program's path
};

Image image(const ProcessBlock& block);

// Fills the block. kUnmappedError when no path follows the environment.
void QXLCSPP4(ProcessBlock& block);

}  // namespace platform
