#include "launcher/message_log.h"

#include <utility>

#include "launcher/environment.h"
#include "pc/pc.h"
#include "platform/config/configuration.h"
#include "platform/config/settings_file.h"
#include "platform/report/message_file.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Where the agent under `base` logs: what its own reader makes of its settings, on a PC of ours.
std::string log_path(const pc::Config& config, const std::string& base) {
  platform::CUST_TBL record = platform::preset_record(base);
  pc::Pc pc(config, {});
  pc.load(base);  // DOS serves a running program; which one does not matter to the reader
  platform::read_settings(base + '\\' + std::string(platform::kSettingsFileName), record);
  return record.message_log;
}

std::uintmax_t size_or_zero(const fs::path& file) {
  std::error_code missing;
  const std::uintmax_t size = fs::file_size(file, missing);
  return missing ? 0 : size;
}

// A record's separator, and the rules of a banner, repeat one character across the page.
bool is_rule(const std::string& line) {
  constexpr std::size_t kShortestRule = 70;
  return line.size() >= kShortestRule && line.find_first_not_of(line[0]) == std::string::npos;
}

}  // namespace

MessageLog::MessageLog(const pc::Config& config, const std::string& base)
    : file_(host_path(config, log_path(config, base))), seen_(size_or_zero(file_)) {}

std::vector<LoggedMessage> MessageLog::news() {
  std::uintmax_t from = std::exchange(seen_, size_or_zero(file_));
  if (seen_ < from) from = 0;  // a nearly full drive has cost the log its history

  std::vector<LoggedMessage> messages;
  bool inside = false;
  for (const std::string& line : read_lines(file_, from)) {
    if (is_rule(line)) {
      inside = false;
    } else if (inside && !trimmed(line).empty()) {
      messages.back().text.append(" ").append(trimmed(line));
    } else if (line.starts_with(platform::kProduct)) {
      inside = true;
      messages.push_back({platform::Message(std::atoi(&line[platform::kProduct.size()])), line});
    }
  }
  return messages;
}

}  // namespace launcher
