// What every block service does before and after its work. For the services alone.
#pragma once

#include "platform/blocks/block.h"

namespace platform {

// Clears the result and signs the block. False, with kWrongBlock left, for another kind of block.
bool enter_service(ServiceBlock& block, std::string_view service, std::string_view identifier);

// Takes the service's name out of the block again.
void leave_service(ServiceBlock& block, std::string_view service);

// Writes the error record that shows a failed block. The current report block is left alone.
void report_block(const ModuleName& caller, const Image& block);

// Runs `work`, which answers the block's result, as the service of that name.
template <class Block, class Work>
void serve(Block& block, std::string_view service, Work work) {
  if (enter_service(block, service, Block::kIdentifier)) block.result = work(block);
  if (block.result.pair.primary > severity::kConditional) {
    report_block(block.caller, image(block));
  } else {
    leave_service(block, service);
  }
}

// The result of a service whose last call answered `error`.
inline Triple outcome(machine::Error error) {
  return {failed(error) ? QXLCSPER(error) : kOk, error};
}

}  // namespace platform
