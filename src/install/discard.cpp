// The discard step: deletes the backups of an install that is not meant to be undone.
#include "control/reaction.h"
#include "install/entries.h"
#include "install/steps.h"

namespace install {
using namespace control;
using namespace platform;
namespace {

// clang-format off
constexpr Reaction kDeleteOutcomes[] = {
    // outcome       step pair   message
    {kOk,            kOk},
    {kNothingFound,  kOk},
    {kNotFound,      kOk},  // an earlier run has deleted it, or the entry is not selected
    {kNetworkError,  kPostponed},
    {kIoFailure,     kSevere,    Message::file_error},
    {kWrongBlock,    kSevere,    Message::unexpected_error},
    {kBadParameter,  kSevere,    Message::unexpected_error},
    {kUnmappedError, kSevere,    Message::unexpected_error},
    {kAnythingElse,  kSevere,    Message::unexpected_error, alert::kNone, kRecord},
};
// clang-format on

}  // namespace

Pair QXLACPAP(Anchor& anchor) {
  anchor.enter("QXLACPAP");
  for (const Entry& entry : anchor.entries) {
    const Triple outcome = delete_packed_file(anchor, entry);
    const auto record = [&] {
      post_error({.module = "QXLCSPFD",
                  .action = "DELETE FILE",
                  .values = outcome,
                  .text = entry.packed_file.whole(),
                  .text_width = ErrorRecord::kMediumText,
                  .dump = image(anchor.file)});
    };
    const Pair step = react(kDeleteOutcomes, outcome, {.anchor = anchor, .record = record});
    if (failed(step)) return step;
  }
  return kOk;
}

}  // namespace install
