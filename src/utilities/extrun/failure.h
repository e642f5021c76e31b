// A failure of the runner itself, as the record carries it to the agent.
#pragma once

#include <optional>

#include "platform/report/messages.h"

namespace utilities {

// The classes of failure.
constexpr u16 kConditional = 8;
constexpr u16 kSevere = 20;

struct RunnerFailure {
  u16 failure_class;
  platform::Message message;
  u16 reason = 0;
};
constexpr RunnerFailure kUnexpected{kSevere, platform::Message::requester_failed};

// Nothing when all went well.
using Trouble = std::optional<RunnerFailure>;

}  // namespace utilities
