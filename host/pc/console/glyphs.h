// What the PC's characters look like.
#pragma once

#include <string>

namespace pc {

// A character of code page 437 in UTF-8. It is always printable and one column wide.
std::string glyph(char character);

}  // namespace pc
