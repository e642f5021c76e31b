// What all control blocks share.
//
// A module fills a block, calls a service with it and finds the result in it. A block keeps the
// state of the last call, and its image() is what an error record shows of it: the layout that
// operators know from ERROR.DAT, with pointers as zero.
//
// Every block service clears the result, answers kWrongBlock to a block that does not carry the
// right identifier, and by itself writes an error record for any primary above 8. The one exception
// is in config/configuration.h.
#pragma once

#include <string_view>
#include <vector>

#include "platform/blocks/pair.h"

namespace platform {

using Image = std::vector<std::byte>;
using ModuleName = machine::Text<8>;

struct BlockHeader {
  static constexpr u8 kRequest = 8;
  static constexpr u8 kAnchor = 0x38;

  constexpr BlockHeader(std::string_view name, u16 size, u8 block_type = kRequest)
      : length(size), type(block_type) {
    identifier.fill(name);
  }

  machine::le16 length;
  u8 zero = 0;
  u8 type;
  ModuleName identifier{};
};
static_assert(sizeof(BlockHeader) == 12);

struct ServiceBlock {
  ServiceBlock(std::string_view identifier, u16 size) : header(identifier, size) {}

  BlockHeader header;
  ModuleName caller{};   // who uses the block; the component of the service's error record
  ModuleName service{};  // the service that failed, unless a name beginning with QXLC was here
  Triple result;
};

// Built with the others, and read by nobody.
struct ReservedBlock {
  BlockHeader header{"QXLCK0RB", 290};
};

}  // namespace platform
