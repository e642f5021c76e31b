/*
 * Signs a block when a service takes it up, takes the signature out at the end, and writes the
 * record of a failed block.
 */
#include "platform/blocks/frame.h"

#include "platform/report/message_service.h"

namespace platform {

bool enter_service(ServiceBlock& block, std::string_view service, std::string_view identifier) {
  // A nested service keeps the outer name, and its leave_service, finding another name there, does
  // not erase it.
  if (!block.service.whole().starts_with("QXLC")) block.service.fill(service);
  const bool ours = block.header.identifier.whole() == identifier;
  block.result = ours ? kOk : kWrongBlock;
  return ours;
}

void leave_service(ServiceBlock& block, std::string_view service) {
  if (block.service.whole() == service) block.service.fill("", ' ');
}

void report_block(const ModuleName& caller, const Image& block) {
  ReportBlock request{.component = caller,
                      .code = RecordCode::block,
                      .type = ReportBlock::Type::error_record,
                      .pieces = {block}};
  QXLCRPH0(request);
}

}  // namespace platform
