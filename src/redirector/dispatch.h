// Finds out whether a call that DOS hands over is for one of our drives, and has it served.
#pragma once

#include "redirector/interrupts.h"

namespace redirector {

// False, with the record untouched, for a call that is not ours. Otherwise the record holds the
// answer: carry clear, or carry set and the error number in AX.
bool IfsDispatch(RegisterRecord& registers);

}  // namespace redirector
