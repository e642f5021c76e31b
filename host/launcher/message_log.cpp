#include "launcher/message_log.h"

#include <utility>

#include "launcher/environment.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMessagePrefix = "QXL";

std::string log_path(const pc::Config& config, const std::string& base) {
  for (const std::string& line : read_lines(host_path(config, base + "\\QORSKVR2.INI"))) {
    const std::string setting = upper(line.substr(0, line.find("//")));
    const std::size_t equals = setting.find('=');
    if (equals != std::string::npos && trimmed(setting.substr(0, equals)) == "MESSAGELOGFILE") {
      return std::string(trimmed(setting.substr(equals + 1)));
    }
  }
  return base + "\\MESSAGE.DAT";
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
    } else if (line.starts_with(kMessagePrefix)) {
      inside = true;
      messages.push_back({platform::Message(std::atoi(&line[kMessagePrefix.size()])), line});
    }
  }
  return messages;
}

}  // namespace launcher
