// The configuration reader, QXLCRCFC. It shows and logs whatever it finds wrong.
#pragma once

#include "platform/config/configuration.h"

namespace platform {

// Fills the record from the loader's line and then from the file. False when the loader's line is
// missing or incomplete; an error in the file only ends its reading. What was stored before a
// failure stays.
bool ReadConfiguration(std::string_view file, CUST_TBL& record);

}  // namespace platform
