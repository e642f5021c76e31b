#include "control/write_back.h"

namespace control {
namespace {

Pair write_alert_area(Anchor& anchor, const Judge& judge) {
  const Pair written = write_piece(anchor, offsetof(RequestHeader, alert),
                                   machine::bytes_of(anchor.header->alert), judge);
  if (!failed(written)) anchor.alert_unwritten = false;
  return written;
}

}  // namespace

Pair judge_request_call(Anchor& anchor, Call call, Triple outcome) {
  return QXLCCPUT(anchor, call, anchor.request_path, outcome);
}

Pair write_piece(Anchor& anchor, u32 offset, machine::ConstBytes bytes, const Judge& judge,
                 Call move, Call write) {
  anchor.file.seek(anchor.request_handle, i32(offset));
  if (const Pair moved = judge(anchor, move, anchor.file.result); failed(moved)) return moved;
  anchor.file.write(anchor.request_handle, bytes);
  return judge(anchor, write, anchor.file.result);
}

Pair write_state_area(Anchor& anchor, const Judge& judge) {
  if (anchor.alert_unwritten) {
    if (const Pair ahead = write_alert_area(anchor, judge); failed(ahead)) return ahead;
  }
  return write_piece(anchor, offsetof(RequestHeader, state), machine::bytes_of(anchor.state()),
                     judge);
}

Pair write_areas(Anchor& anchor, const Judge& judge) {
  const Pair written = write_state_area(anchor, judge);
  return failed(written) ? written : write_alert_area(anchor, judge);
}

}  // namespace control
