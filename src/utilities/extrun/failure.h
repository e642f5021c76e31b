// A failure of the runner itself, as the record carries it to the agent.
#pragma once

#include <optional>

#include "platform/blocks/pair.h"
#include "platform/report/messages.h"

namespace utilities {

struct RunnerFailure {
  platform::Pair pair;  // its class, and its reason unless that is 0
  platform::Message message;
};
constexpr RunnerFailure kUnexpected{platform::kSevere, platform::Message::requester_failed};

// Nothing when all went well.
using Trouble = std::optional<RunnerFailure>;

}  // namespace utilities
