// The last two steps of every request. Either can be cut off anywhere and run again: until the
// request file is deleted it holds the whole verdict, and the END copy is made from it anew.
#include "control/processor.h"
#include "platform/calls/files.h"
#include "platform/runtime/directory.h"

namespace control {
using namespace platform;
namespace {

Pair close_request(Anchor& anchor, std::string_view action) {
  if (anchor.file.close(anchor.request_handle) == kOk) anchor.request_handle = Anchor::kNoHandle;
  return judge_request_call(anchor, {"QXLCSPF1", action}, anchor.file.result);
}

Pair copy_to_end_name(Anchor& anchor) {
  const std::string& path = anchor.request_path;
  const std::string end_name = path.substr(0, path.rfind('.')) + ".END";
  anchor.file.copy(path, end_name);
  const Pair copied = QXLCCPUT(anchor, {"QXLCSPFE", "COPY A FILE"}, end_name, anchor.file.result);
  // The server would take a part of the file for the verdict.
  if (copied != kOk) DosDelete(end_name);
  return copied;
}

Pair reopen_request(Anchor& anchor) {
  const FileBlock::OpenMode mode{.sharing = FileBlock::Sharing::deny_all,
                                 .access = FileBlock::Access::read_write};
  if (anchor.file.open(anchor.request_path, mode) == kOk) {
    anchor.request_handle = anchor.file.handle;
  }
  return judge_request_call(anchor, {"QXLCSPF0", "OPEN RR FILE"}, anchor.file.result);
}

}  // namespace

Pair QXLCCPSS(Anchor& anchor) {
  anchor.file.caller.fill("QXLCCPSS");
  anchor.state().final_status_written = true;
  if (const Pair written = write_state_area(anchor, judge_request_call); written != kOk) {
    return written;
  }
  if (const Pair closed = close_request(anchor, "CLOSE RR FILE"); closed != kOk) return closed;

  // A copy does not say why it failed. The reopen does, and so has the last word: with the server
  // lost, it postpones the request.
  const Pair copied = copy_to_end_name(anchor);
  const Pair reopened = reopen_request(anchor);
  return reopened != kOk ? reopened : copied;
}

Pair QXLCCPEC(Anchor& anchor) {
  anchor.enter("QXLCCPEC");
  if (const Pair closed = close_request(anchor, "CLOSE A FILE"); closed != kOk) return closed;
  const Pair removed = anchor.file.remove(anchor.request_path);
  const Pair step = judge_request_call(anchor, {"QXLCSPFD", "DELETE FILE"}, anchor.file.result);
  if (step != kOk || removed == kOk || !exists(anchor.request_path)) return step;
  // The refusal passes for harmless, but the manager would take this request up without end.
  post(Message::unexpected_error);
  return kSevere;
}

}  // namespace control
