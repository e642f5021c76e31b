// What a finished call on the anchor's file block means for the step that made it.
#pragma once

#include "control/reaction.h"

namespace control {

// For the error record: the service that was called, and what for.
struct Call {
  std::string_view module;
  std::string_view action;
};

// The record of a call that has failed, with the result and the dump of the block it was made with.
template <class Block>
void post_block_record(const Block& block, Call call) {
  platform::post_error({.code = platform::RecordCode::block,
                        .module = call.module,
                        .action = call.action,
                        .values = block.result,
                        .dump = image(block)});
}

// Reports the outcome of a call on `path`, and answers the step pair: kOk, kPostponed when the
// server is lost, kSevereConflict (unreported) for a file in use, or else kSevere. The record
// dumps the file block, which the call has left as it was.
Pair QXLCCPUT(Anchor& anchor, Call call, std::string_view path, Triple outcome);

// Carries out a row for the outcome of a call on `path`. "Disk full" names the drive of `path`; no
// other message has an insert.
Pair react_to_file_call(Anchor& anchor, const Reaction& row, Triple outcome, std::string_view path,
                        const std::function<void()>& record);

}  // namespace control
