// Follows the agent's local message log, which is all that the launcher can learn of its work.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/config.h"
#include "platform/report/messages.h"

namespace launcher {

struct LoggedMessage {
  platform::Message number;
  std::string text;  // as logged, on one line
};

class MessageLog {
 public:
  // The log of the agent under `base`, from its present end on.
  MessageLog(const pc::Config& config, const std::string& base);

  // What has been logged since the last call.
  std::vector<LoggedMessage> news();

 private:
  std::filesystem::path file_;
  std::uintmax_t seen_;
};

}  // namespace launcher
