// What a failure of the packed-file service means for the module that enumerated a packed file.
#pragma once

#include "control/anchor.h"
#include "pack/failure.h"

namespace control {

// Reports the failure of `module`'s work on `path`, and answers kNotReady, kNetworkError, kFailed
// for a packed file that is not there, kIoFailure or kSevere.
Pair MapQuery2Result(const pack::Failure& failure, std::string_view path, std::string_view module);

}  // namespace control
