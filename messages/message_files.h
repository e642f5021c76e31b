// QXL.MSG and QXLH.MSG as they are installed: code page 437, with CR LF.
//
// For whoever edits them. An entry runs from its prefix, such as "QXL0211E:", to the next one, and
// the numbers ascend; platform/report/messages.h names each and lists its inserts.
// - Type I loses its prefix: it is for the pieces of windows and logs. What an operator reads has
//   E (error), W (warning) or N (notice), and keeps its number.
// - Inserts fill the percent signs in order, whatever the digits say. 46 and 47 are formats.
// - A frame is a corner character and then lines of exactly 80 characters. 3, 4 and 37 are written
//   over the hint in row 10 of frame 2, so they are just as long as that is.
// - A help text begins on the line after its prefix, and its lines are shown as they stand.
#pragma once

#include <string_view>

namespace message_files {

extern const std::string_view kMessages;
extern const std::string_view kHelp;

}  // namespace message_files
