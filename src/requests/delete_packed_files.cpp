// The second step of a remove request: the backups and lists have done their work, and can go.
#include "control/reaction.h"
#include "install/entries.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::alert;
using namespace platform;
namespace {

// clang-format off
constexpr Reaction kDeleteOutcomes[] = {
    // outcome       step pair   message                        alert
    {kOk,            kOk},
    {kNotFound,      kOk},
    {kSessionEnded,  kPostponed, Message::server_lost,          kResourceUnavailable.naming_entry()},
    {kSessionGone,   kPostponed, Message::server_denied_access, kResourceUnavailable.naming_entry()},
    {kNetworkFault,  kSevere,    Message::network_error},
    {kIoFailure,     kSevere,    Message::file_error},
    {kWrongBlock,    kSevere,    Message::unexpected_error},
    {kBadParameter,  kSevere,    Message::unexpected_error},
    {kAccessDenied,  kSevere,    Message::unexpected_error},
    {kUnmappedError, kSevere,    Message::unexpected_error},
    {kAnythingElse,  kSevere,    Message::unexpected_error,     kNone, kRecord},
};
// clang-format on

Pair delete_one(Anchor& anchor, const Entry& entry) {
  const Triple outcome = install::delete_packed_file(anchor, entry);
  const auto inserts = [&](Message message) -> std::vector<Insert> {
    if (message == Message::server_denied_access || message == Message::unexpected_error) return {};
    return {Insert::name_parts(entry.name.whole())};
  };
  const auto record = [&] {
    post_error({.module = "QXLCSPFD",
                .action = "DELETE FILE",
                .nul_after_action = true,
                .values = outcome,
                .text = entry.packed_file.whole(),
                .dump = image(anchor.file)});
  };
  return react(kDeleteOutcomes, outcome, {anchor, &entry, inserts, record});
}

}  // namespace

Pair QXLACPRB(Anchor& anchor) {
  anchor.enter("QXLACPRB");
  for (const Entry& entry : anchor.entries) {
    if (const Pair step = delete_one(anchor, entry); failed(step)) return step;
  }
  return kOk;
}

}  // namespace requests
