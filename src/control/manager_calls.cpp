#include "control/manager_calls.h"

namespace control::manager {
using namespace platform;
namespace {

// clang-format off
constexpr Reaction kFileOutcomes[] = {
    // outcome                      result   message
    {kOk,                           kOk},
    {kNetworkError,                 kPostponed},
    {kExhausted,                    kSevere, Message::disk_full,        {}, kRecord},
    {kIoFailure,                    kSevere, Message::file_error},
    {kWrongBlock,                   kSevere, Message::unexpected_error},
    {kBadParameter,                 kSevere, Message::unexpected_error},
    {kLimitReached,                 kSevere, Message::unexpected_error},
    {kAccessDenied,                 kSevere, Message::unexpected_error},
    {kUnmappedError,                kSevere, Message::unexpected_error},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
constexpr Reaction kStorageOutcomes[] = {
    {kOk,                           kOk},
    {kExhausted,                    kSevere, Message::out_of_memory},
    {any_of(severity::kBadRequest), kSevere, Message::unexpected_error},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
// clang-format on

template <class Block>
Pair report_failure(const Block& block, Call call) {
  post(Message::unexpected_error);
  post_block_record(block, call);
  return kSevere;
}

}  // namespace

Pair judge_file_call(Anchor& anchor, Call call) {
  const Triple outcome = anchor.file.result;
  return react_to_file_call(anchor, *find_reaction(kFileOutcomes, outcome), outcome,
                            anchor.config->reqreply_drive,
                            [&] { post_block_record(anchor.file, call); });
}

Pair judge_storage_call(Anchor& anchor, Call call) {
  return react(kStorageOutcomes, anchor.storage.result,
               {.anchor = anchor, .record = [&] { post_block_record(anchor.storage, call); }});
}

Pair judge_path_call(Anchor& anchor, std::string_view module) {
  if (anchor.path.result.pair == kOk) return kOk;
  return report_failure(anchor.path, {module, "BUILD A STRING"});
}

Pair report_file_failure(Anchor& anchor, Call call) { return report_failure(anchor.file, call); }

}  // namespace control::manager
