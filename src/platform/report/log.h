// The logs, MESSAGE.DAT and ERROR.DAT. A record is a header line with the time, a body and a
// separator line; all lines end in CR LF. Between records a log is read-only.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// A log cannot be opened, or is not begun because its drive is nearly full.
constexpr Error kLogNotWritten{7};

enum class LogBody { wrapped, as_it_is };

// Appends a record to `log`, taking its header and separator from `message_file`. With 10,240 free
// bytes or fewer on its drive, the log is first started afresh under a banner that says so.
//
// Fails with kLogNotWritten or the error of DOS. When the message file is there but has no
// separator, the record is written and that error is answered.
Error StoreIt(std::string_view text, std::string_view log, LogBody body,
              std::string_view message_file);

}  // namespace platform
