// The check before a restart: with a diskette in a drive the machine might start from that.
#pragma once

#include "platform/blocks/pair.h"

namespace install {

// Should a drive hold a diskette, asks for it to be taken out and looks again. Answers kOk when the
// drives are empty. Otherwise, and with the error when a drive cannot be asked, it answers kFailed,
// which the caller reports.
platform::Triple QXLCCCRB();

}  // namespace install
