#include "control/file_outcome.h"

namespace control {
using namespace platform;
namespace {

// clang-format off
constexpr Reaction kFileOutcomes[] = {
    // outcome        step pair        message
    {kOk,             kOk},
    {kNothingFound,   kOk},
    {kAlreadyExists,  kOk},
    {kNotFound,       kSevere,         Message::unexpected_error},
    {kExhausted,      kSevere,         Message::disk_full,            {}, kRecord},
    {kAccessConflict, kSevereConflict},
    {kSessionEnded,   kPostponed,      Message::server_lost},
    {kSessionGone,    kPostponed,      Message::server_denied_access},
    {kNetworkFault,   kSevere,         Message::network_error,        {}, kRecord},
    {kIoFailure,      kSevere,         Message::file_error},
    // The service has written a record of these itself.
    {kWrongBlock,     kSevere,         Message::unexpected_error},
    {kBadParameter,   kSevere,         Message::unexpected_error},
    {kAccessDenied,   kSevere,         Message::unexpected_error},
    {kUnmappedError,  kSevere,         Message::unexpected_error},
    {kAnythingElse,   kSevere,         Message::unexpected_error,     {}, kRecord},
};
// clang-format on

}  // namespace

Pair react_to_file_call(Anchor& anchor, const Reaction& row, Triple outcome, std::string_view path,
                        const std::function<void()>& record) {
  const auto inserts = [&](Message message) -> std::vector<Insert> {
    if (message == Message::disk_full) return {Insert::drive_of(path)};
    return {};
  };
  return react(row, outcome, {.anchor = anchor, .inserts = inserts, .record = record});
}

Pair QXLCCPUT(Anchor& anchor, Call call, std::string_view path, Triple outcome) {
  const Reaction& row = *find_reaction(kFileOutcomes, outcome);
  return react_to_file_call(anchor, row, outcome, path, [&] {
    post_error({.module = call.module,
                .action = call.action,
                .values = outcome,
                .text = path,
                .text_width = ErrorRecord::kLongText,
                .text_pad = '\0',
                .dump = image(anchor.file)});
  });
}

}  // namespace control
