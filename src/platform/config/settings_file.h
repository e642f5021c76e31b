// QORSKVR2.INI. Each of its keys must be there, in any case and order:
//
//   MessageLogFile = C:\SKVR\MESSAGE.DAT
//   ErrorLogFile   = C:\SKVR\ERROR.DAT
//   AttachTimeout  = -1                    // a comment
#pragma once

#include <optional>
#include <string>

#include "platform/config/configuration.h"
#include "platform/report/messages.h"

namespace platform {

struct ConfigError {
  Message message;
  std::string insert{};  // a line's number or a key, for the messages that take one
};

// Stores the values that pass their checks, as far as the first error.
std::optional<ConfigError> read_settings(std::string_view path, CUST_TBL& record);

}  // namespace platform
