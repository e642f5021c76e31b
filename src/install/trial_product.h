// Makes a product that was installed for trial the product proper.
#pragma once

#include "control/anchor.h"

namespace install {

// Moves each file that the entry's packed file lists from the trial directory (the file-server
// target) into the product directory (the local target), then deletes that list. Answers as a step.
platform::Pair QXLACPI4(const control::Entry& entry, control::Anchor& anchor);

}  // namespace install
