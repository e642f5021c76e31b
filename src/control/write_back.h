// Writing pieces of the request in hand back into its file.
//
// Each piece is a move of the file pointer and a committed write; a short write counts as a full
// disk. Each call's outcome goes to the caller's judge, and the first answer whose primary is not 0
// ends the work with that pair.
#pragma once

#include "control/file_outcome.h"

namespace control {

// Reports the outcome of a call on the anchor's file block, and answers the step pair.
using Judge = std::function<Pair(Anchor&, Call, Triple outcome)>;

// The judge that asks QXLCCPUT.
Pair judge_request_call(Anchor& anchor, Call call, Triple outcome);

constexpr Call kMoveCall{"QXLCSPF4", "MOVE RW POINTER"};
constexpr Call kWriteCall{"QXLCSPF3", "WRITE ON FILE"};

Pair write_piece(Anchor& anchor, u32 offset, machine::ConstBytes bytes, const Judge& judge,
                 Call move = kMoveCall, Call write = kWriteCall);

// An alert that the file does not hold yet goes ahead of the state area. The step that raised it
// will not run again once the state has moved on, so a power cut between the two would lose it.
Pair write_state_area(Anchor& anchor, const Judge& judge);

// The state area, then the alert area.
Pair write_areas(Anchor& anchor, const Judge& judge);

}  // namespace control
