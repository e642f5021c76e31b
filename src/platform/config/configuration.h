// The configuration record. There is one for each run of a program, and the platform owns it.
#pragma once

#include <string>

#include "platform/blocks/path_block.h"

namespace platform {

// Directories have no backslash at their end.
struct CUST_TBL {
  static constexpr u16 kWorkstationMode = 2;
  static constexpr i32 kNoTimeout = -1;

  // Where the server's directories are attached, such as "Z:"; the requester client writes them.
  // While there is a request-and-reply drive, both logs are kept on the server as well.
  std::string fileserv_drive;
  std::string imagea_drive;
  std::string imageb_drive;
  std::string reqreply_drive;

  std::string program_directory;
  std::string trial_name;
  std::string checkpoint_path;
  std::string message_log;
  std::string error_log;

  std::string server_name;  // these two have at most 8 characters
  std::string requester_name;
  u16 adapter = 0;

  // Nothing depends on these: the redirector has its own time-out, and there is only one mode.
  i32 attach_timeout = kNoTimeout;
  i32 requester_option = 0;
  u16 install_option = 0;
  u16 mode = 0;
};

// The agent's files in its base directory: its settings, and where its logs are unless the settings
// say otherwise.
constexpr std::string_view kSettingsFileName = "QORSKVR2.INI";
constexpr std::string_view kMessageLogName = "MESSAGE.DAT";
constexpr std::string_view kErrorLogName = "ERROR.DAT";

// The record of a program under `base` before the settings are read, without its directory.
CUST_TBL preset_record(const std::string& base);

// Puts the record into `block.configuration`, whatever the pair. The first call fills it from the
// program's place, the loader's line in AUTOEXEC.BAT and QORSKVR2.INI, reports what is wrong with
// them, and answers kBadParameter when the loader's line is of no use; for that it writes no
// error record. Later calls answer kFailed when `block.full_path` does not begin with the program
// directory.
void QXLCRPG6(PathBlock& block);

// The directory of the running program's file.
std::string GetProgramDir();
// Its parent, where the message files lie. For a program in a root directory it is that root.
std::string base_directory();

// Forgets the record, as at the start of a program.
void reset_configuration();

}  // namespace platform
