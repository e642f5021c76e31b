// The body of a record in the error log: a header that names the module, and a dump of its data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/blocks/pair.h"

namespace platform {

struct ErrorReport {
  std::string_view product;  // the component as the header names it
  std::string_view module;
  std::optional<Triple> codes;
  std::string data;
};

// The logs of one kind. The remote one is empty while no server is attached.
struct Logs {
  std::string local;
  std::string remote;
};

enum class LogFailure { none, local, remote, both };

// Stores the report in both logs.
LogFailure WriteErrorReport(const ErrorReport& report, const Logs& logs,
                            std::string_view message_file);

}  // namespace platform
