// The line in the boot drive's AUTOEXEC.BAT that starts the resident loader:
//
//   C:\SKVR\BIN\QXLCMLDR.COM /S=SERVER1 /R=WS01 /A=0
#pragma once

#include <string>

#include "machine/bytes.h"

namespace platform {

constexpr std::string_view kLoaderName = "QXLCMLDR.COM";
// A line that holds this anywhere, in any case, is passed over.
constexpr std::string_view kRemark = "REM";

// The options, in upper case and cut to their lengths; empty when not given.
struct LoaderLine {
  std::string server;       // /S=, 8 characters
  std::string requester;    // /R=, 8 characters
  std::string timeouts[2];  // /T=a,b, 5 characters each
  std::string user;         // /U=, 8 characters
  std::string adapter;      // /A=, 1 character
};

enum class LoaderResult : u16 { found, bad_syntax, unknown_option, no_line, no_file };

// Reads every loader line that does not hold REM; later options replace earlier ones.
LoaderResult ReadLoaderLine(LoaderLine& options);

}  // namespace platform
