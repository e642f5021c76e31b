// What the runner's outcome means to the agent.
#pragma once

#include "install/hand_off/record.h"
#include "platform/blocks/pair.h"

namespace install {

struct ExtResult {
  platform::Triple status;
  u16 value = 0;                       // what the program reported, or else its code
  platform::Message runner_message{};  // of a failure of the runner's own
};

// Judges the record's outcome with `code` as the program's code. It reports most of the runner's
// own failures, and writes an error record with `text` for a program's gravest codes. What the
// result means for the request is the caller's to report.
ExtResult MapExtResult(std::string_view text, u8 code, const ExtRecord& record);

}  // namespace install
