// The message with which the agent ends a request of each kind. It is the last record that a
// request leaves in the logs, so the server's status goes by it to find the others.
#pragma once

#include "control/request_file.h"
#include "platform/report/messages.h"

namespace control {

struct ClosingMessages {
  platform::Message success;
  platform::Message failure;
  bool named;  // the two messages give the request's name
};

// In the order of Kind.
// clang-format off
constexpr ClosingMessages kClosingMessages[] = {
    {platform::Message::install_succeeded, platform::Message::install_failed, true},
    {platform::Message::remove_succeeded,  platform::Message::remove_failed,  true},
    {platform::Message::execute_succeeded, platform::Message::execute_failed, true},
    {platform::Message::restart_succeeded, platform::Message::restart_failed, false},
};
// clang-format on

constexpr const ClosingMessages& closing_messages(Kind kind) {
  return kClosingMessages[std::size_t(kind)];
}

}  // namespace control
