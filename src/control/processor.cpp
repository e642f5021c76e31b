#include "control/processor.h"

#include "control/requester.h"

namespace control {
using namespace platform;
namespace {

std::string_view action_of(const Records& records, Surprise::Kind kind) {
  switch (kind) {
    case Surprise::Kind::state: return records.bad_state_action;
    case Surprise::Kind::answer: return records.bad_answer_action;
    case Surprise::Kind::attach: return "ATTACH_SERVER";
    case Surprise::Kind::detach: return "DETACH_SERVER";
    case Surprise::Kind::remap: return "REMAP FILE";
  }
  return {};
}

}  // namespace

void fail(Anchor& anchor) { anchor.state().failed = true; }

void fail_severely(Anchor& anchor) {
  anchor.state().failed = true;
  anchor.state().failed_severely = true;
}

Pair report(const Records& records, Anchor& anchor, const Surprise& surprise) {
  post(Message::unexpected_error);
  records.post(anchor, surprise, action_of(records, surprise.kind));
  return kSevere;
}

namespace mechanism {

Pair write_request(Anchor& anchor, bool backup_mark, const Judge& judge) {
  Pair written = kOk;
  if (backup_mark) {
    written = write_piece(anchor, offsetof(RequestHeader, backup_mark),
                          machine::bytes_of(anchor.header->backup_mark), judge);
  }
  if (!failed(written)) written = write_areas(anchor, judge);
  if (written == kOk || written == kPostponed) return written;
  return written == kFailed && anchor.state().failed ? kFailed : kSevere;
}

Pair attach(const Records& records, Anchor& anchor) {
  const Pair attached = QXLCCCAS(anchor, kFileServer);
  if (attached == kOk || attached == kSevere) return attached;
  if (attached == kFailed) return kPostponed;
  return report(records, anchor, {Surprise::Kind::attach, "QXLCCCAS", attached});
}

Pair detach(const Records& records, Anchor& anchor, Pair result) {
  const Pair detached = QXLCCCDS(anchor, anchor.config->fileserv_drive, kFileServer);
  if (detached == kOk) return result;
  if (detached == kSevere) return kSevere;
  return report(records, anchor, {Surprise::Kind::detach, "QXLCCCDS", detached});
}

}  // namespace mechanism
}  // namespace control
