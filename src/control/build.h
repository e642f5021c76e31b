// What tells the three agents apart. DOS has no room for all processors in one program, so each
// agent carries some, and leaves the other requests to the agent that its exit code names.
#pragma once

#include "control/anchor.h"

namespace control {

struct Build {
  // Works the request in hand through: kOk, kFailed, kPostponed or kSevere.
  using Processor = Pair (*)(Anchor&);

  // Null for a kind that this agent does not carry.
  Processor install = nullptr;
  Processor remove = nullptr;
  Processor execute = nullptr;
  Processor restart = nullptr;

  // Whether a request that ends as failed makes the run end with ExitCode::incomplete.
  bool failure_is_incomplete = false;
};

}  // namespace control
