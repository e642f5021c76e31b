#include "launcher/environment.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "install/hand_off/environment.h"
#include "pc/shell/shell.h"
#include "pc/shell/words.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

auto find_variable(auto& environment, std::string_view name) {
  const std::string start = upper(name) + '=';
  return std::ranges::find_if(environment, [&](auto& text) { return text.starts_with(start); });
}

std::string assignment(std::string_view name, std::string_view value) {
  return std::string(name) + '=' + std::string(value);
}

// An empty value removes the variable.
void set(pc::Environment& environment, std::string_view name, std::string_view text) {
  const std::string value = pc::shell::substituted(
      text, {}, [&environment](std::string_view wanted) { return variable(environment, wanted); });
  if (const auto old = find_variable(environment, name); old != environment.end()) {
    environment.erase(old);
  }
  if (!value.empty()) environment.push_back(assignment(upper(name), value));
}

void obey(std::string_view line, pc::Environment& environment) {
  if (line.starts_with('@')) line.remove_prefix(1);
  const std::size_t blank = line.find_first_of(" \t=");
  if (blank == std::string_view::npos) return;
  const std::string command = upper(line.substr(0, blank));
  const std::string_view rest = trimmed(line.substr(blank + 1));
  const std::size_t equals = rest.find('=');
  if (command == "PATH") set(environment, command, rest);
  if (command == "SET" && equals != std::string_view::npos) {
    set(environment, rest.substr(0, equals), rest.substr(equals + 1));
  }
}

fs::path child_named(const fs::path& folder, const std::string& name) {
  std::error_code unreadable;
  if (fs::exists(folder / name, unreadable)) return folder / name;
  for (const auto& entry : fs::directory_iterator(folder, unreadable)) {
    if (upper(entry.path().filename().string()) == name) return entry.path();
  }
  return folder / name;
}

}  // namespace

pc::Environment boot_environment(const pc::Config& config) {
  const std::string root = config.boot_drive + std::string(":\\");
  pc::Environment environment{"COMSPEC=" + root + std::string(pc::shell::kFileName), "PATH=" + root,
                              assignment(install::kBaseVariable, kDefaultBase),
                              assignment(install::kExternalState, install::kNothingRun),
                              assignment(install::kRemoteState, install::kNoPhaseYet)};
  for (const std::string& line : read_lines(host_path(config, root + "AUTOEXEC.BAT"))) {
    obey(trimmed(line), environment);
  }
  return environment;
}

std::string variable(const pc::Environment& environment, std::string_view name) {
  const auto found = find_variable(environment, name);
  return found == environment.end() ? "" : found->substr(name.size() + 1);
}

fs::path host_path(const pc::Config& config, std::string_view dos_path) {
  std::istringstream parts(upper(dos_path));
  std::string part;
  std::getline(parts, part, '\\');
  const auto drive = config.drives.find(part.c_str()[0]);
  if (drive == config.drives.end() || drive->second.folder.empty()) return {};
  fs::path path = drive->second.folder;
  while (std::getline(parts, part, '\\')) path = child_named(path, part);
  return path;
}

std::vector<std::string> read_lines(const fs::path& file, std::uintmax_t from) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(std::streamoff(from));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    std::erase(line, '\r');
    lines.push_back(line);
  }
  return lines;
}

std::string upper(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), [](u8 c) { return std::toupper(c); });
  return result;
}

std::string_view trimmed(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  return text.substr(0, text.find_last_not_of(" \t") + 1);
}

}  // namespace launcher
