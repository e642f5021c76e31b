// How the request manager judges its own service calls. Each function looks at the outcome in the
// anchor's block, reports a failure, and answers kOk, kPostponed (the server is lost) or kSevere.
#pragma once

#include "control/file_outcome.h"

namespace control::manager {

constexpr std::string_view kName = "QXLCCPMM";
constexpr Call kSeekCall{"QXLCSPF4", "QXLCSPF4"};

Pair judge_file_call(Anchor& anchor, Call call);
Pair judge_storage_call(Anchor& anchor, Call call);
// `module` is the name under which the path service was called.
Pair judge_path_call(Anchor& anchor, std::string_view module);

// The message and the error record of a failure that the file block holds.
Pair report_file_failure(Anchor& anchor, Call call);

}  // namespace control::manager
