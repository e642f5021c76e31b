// The request manager: takes the requests of the attached request directory one by one.
//
// The checkpoint file there names a request from before it is opened until it is finished, and a
// request that it names goes before all others. The rest follow oldest first.
#pragma once

#include "control/build.h"

namespace control {

// Answers kOk when no request is left, kPostponed, one of the three kFor...Build pairs, or kSevere.
// It leaves no file open. After kSevere the anchor names the request that is to blame, if one is.
Pair QXLCCPMM(Anchor& anchor, const Build& build);

}  // namespace control
