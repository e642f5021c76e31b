#include "platform/config/configuration.h"

#include <optional>

#include "platform/blocks/frame.h"
#include "platform/config/reader.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

std::optional<CUST_TBL> record;

std::string trial_name(const std::string& base) {
  constexpr std::size_t kMaxSize = 12;
  return (base.substr(std::min(kRootSize, base.size())) + ".TRL").substr(0, kMaxSize);
}

Triple acquire(PathBlock& block) {
  if (record) {
    block.configuration = &*record;
    return block.full_path.starts_with(record->program_directory) ? kOk : kFailed;
  }

  // The reader's own messages come back here, and are logged where these defaults say.
  const std::string base = base_directory();
  record = preset_record(base);
  record->program_directory = GetProgramDir();
  block.configuration = &*record;
  return ReadConfiguration(base + '\\' + std::string(kSettingsFileName), *record) ? kOk
                                                                                  : kBadParameter;
}

}  // namespace

CUST_TBL preset_record(const std::string& base) {
  return {.trial_name = trial_name(base),
          .checkpoint_path = base + "\\QORSKVR2.CCK",
          .message_log = base + '\\' + std::string(kMessageLogName),
          .error_log = base + '\\' + std::string(kErrorLogName)};
}

void QXLCRPG6(PathBlock& block) {
  constexpr std::string_view kService = "QXLCRPG6";
  if (!enter_service(block, kService, PathBlock::kIdentifier)) {
    return report_block(block.caller, image(block));
  }
  // A bad loader line needs no error record: the reader's message has said what is wrong.
  block.result = acquire(block);
  if (block.result.pair != kBadParameter) leave_service(block, kService);
}

std::string GetProgramDir() { return std::string(parent_path(program_path())); }

std::string base_directory() {
  const std::string directory = GetProgramDir();
  const std::string_view parent = parent_path(directory);
  return std::string(parent.empty() ? directory : parent);
}

void reset_configuration() { record.reset(); }

}  // namespace platform
