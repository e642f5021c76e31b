#include "launcher/init.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "control/requester.h"
#include "install/hand_off/environment.h"
#include "launcher/environment.h"
#include "message_files.h"
#include "network/socket.h"
#include "numbers.h"
#include "pc/machine_ini.h"
#include "pc/shell/shell.h"
#include "platform/config/loader_line.h"
#include "platform/config/settings_file.h"
#include "platform/report/message_file.h"
#include "site_folders.h"
#include "utilities/agentdel/agentdel.h"
#include "utilities/bootrest/bootrest.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The file is whole or as it was.
void write_file(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  const fs::path draft = file.string() + ".draft";
  if (!(std::ofstream(draft, std::ios::binary) << content << std::flush)) {
    throw std::runtime_error("cannot write " + file.string());
  }
  fs::rename(draft, file);
}

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string in(std::string_view directory, std::string_view name) {
  return std::string(directory) + '\\' + std::string(name);
}

// Every key, with the value that the agent takes when the file has none.
std::string settings_text(const std::string& base) {
  static_assert(std::size(platform::kSettingKeys) == 3, "the comment counts them");
  const platform::CUST_TBL preset = platform::preset_record(base);
  std::vector<std::string> lines{"// The agent's settings. All three must be present."};
  for (const auto& [name, value, second] : platform::kSettingKeys) {
    const std::string text = value.path ? preset.*value.path : std::to_string(preset.*value.number);
    lines.push_back(std::string(name) + " = " + text);
  }
  return dos_text(lines);
}

// What a loader would run at power-on. This PC cannot load the agent's programs: its launcher
// starts them itself, by their exit codes, and asks only that this file be there.
std::string start_batch() {
  return dos_text({"@ECHO OFF",
                   "REM The start of the Skelvorantis agent, which skvr-workstation run",
                   "REM starts while this file and COMMAND.COM lie here.",
                   "ECHO The agent is started by skvr-workstation run."});
}

// The PC knows its command interpreter by the file's name alone. As a program, this would only end.
static_assert(utilities::kInterpreterCopy == pc::shell::kFileName);
constexpr std::string_view kInterpreterStandIn =
    "\xCD\x20"  // INT 20h
    "The command interpreter is built into the PC.\r\n";

// As the server's commands tell one: it holds FILESERV and REQREPLY, or `serve` holds it, which it
// does from before it makes them until it ends.
bool is_a_servers_folder(const fs::path& folder) {
  std::error_code unreadable;
  if (std::ranges::all_of(host::kServerFolders, [&](const char* part) {
        return fs::is_directory(folder / part, unreadable);
      })) {
    return true;
  }
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool served = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);
  return served;
}

// A workstation there would be served as the server's files, and the server's commands would take
// it for a workstation's folder. The outermost server is named.
void check_outside_servers(const fs::path& workstation) {
  const std::vector<fs::path> around = host::folder_and_above(workstation);
  for (auto server = around.rbegin(); server != around.rend(); ++server) {
    if (!is_a_servers_folder(*server)) continue;
    throw std::runtime_error((*server == around.front() ? workstation : *server).string() +
                             " is a server's folder: give the workstation a folder outside it");
  }
}

// A port of 0 asks a listener for any free one, and the PC's network speaks IPv4 alone.
bool can_be_called(const std::string& address) {
  constexpr std::string_view kHostName =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.";
  const std::size_t colon = address.rfind(':');
  const std::string_view machine = std::string_view(address).substr(0, colon);
  return network::is_address(address) && host::whole_number(address.substr(colon + 1)) != 0 &&
         machine.find_first_not_of(kHostName) == std::string_view::npos &&
         !machine.starts_with('-');
}

}  // namespace

std::vector<std::string> start_files(const std::string& base) {
  const std::string programs = in(base, install::kProgramDirectory);
  return {in(programs, utilities::kAgentBatchFile), in(programs, utilities::kInterpreterCopy)};
}

void check_agent_is_there(const pc::Config& config, const std::string& base) {
  for (const std::string& file : start_files(base)) {
    if (!fs::is_regular_file(host_path(config, file))) {
      throw std::runtime_error("the agent is not on this workstation: " + file + " is missing");
    }
  }
}

void check_hardware(const pc::Config& hardware, const fs::path& workstation) {
  // Before init has written it, the settings are those of its command line.
  const fs::path ini = pc::machine_ini(workstation);
  const std::string file = fs::exists(ini) ? ini.string() + ": " : "";
  constexpr char kLowestLastDrive =
      control::kLowestLetter + std::size(control::kServerDirectories) - 1;
  if (hardware.last_drive < kLowestLastDrive) {
    throw std::runtime_error(file + "last_drive is " + hardware.last_drive + ", and must be " +
                             kLowestLastDrive + " or higher: the agent attaches the server's " +
                             std::to_string(std::size(control::kServerDirectories)) +
                             " directories at letters from " + control::kLowestLetter + ": up");
  }
  // DOS would take the tables of another country, and show dates and names in its way.
  if (std::ranges::count(pc::known_countries(), hardware.country) == 0) {
    throw std::runtime_error(file + "country is " + std::to_string(hardware.country) +
                             ", for which DOS here has no tables; give one of " +
                             pc::known_countries_text());
  }
  const auto uncallable = std::ranges::find_if_not(
      hardware.servers, [](const auto& server) { return can_be_called(server.second); });
  if (uncallable != hardware.servers.end()) {
    throw std::runtime_error(file + uncallable->first + " is at " + uncallable->second +
                             ", which no workstation can call: give an IPv4 address or a host "
                             "name, and a port from 1 to 65535, such as 127.0.0.1:1139");
  }
  // Its drives would lie among the other's files, and each would install into the other.
  const std::vector<fs::path> above = host::folder_and_above(workstation);
  const auto outer =
      std::find_if(std::next(above.begin()), above.end(),
                   [](const fs::path& folder) { return fs::exists(pc::machine_ini(folder)); });
  if (outer != above.end()) {
    throw std::runtime_error(workstation.string() + " lies inside the workstation's folder " +
                             outer->string() + ": give the workstation a folder of its own");
  }
}

pc::Config standard_hardware(const std::string& server, const std::string& address) {
  pc::Config config;
  config.drives['A'].kind = pc::DriveConfig::Kind::empty_diskette;
  config.drives['C'].kind = pc::DriveConfig::Kind::fixed;
  config.servers[upper(server)] = address;
  return config;
}

void init(const fs::path& workstation, const pc::Config& hardware, const std::string& name,
          const std::string& server) {
  if (fs::exists(pc::machine_ini(workstation))) {
    throw std::runtime_error(
        workstation.string() +
        " is a workstation already: edit its machine.ini, or name a new folder");
  }
  check_outside_servers(workstation);
  check_hardware(hardware, workstation);
  pc::Config config = hardware;
  for (auto& [letter, drive] : config.drives) {
    drive.folder = workstation / std::string(1, letter);
    fs::create_directories(drive.folder);
  }

  const std::string base(kDefaultBase);
  const std::string programs = in(base, install::kProgramDirectory);
  fs::create_directories(host_path(config, programs));
  write_file(host_path(config, in(base, platform::kMessageFileName)), message_files::kMessages);
  write_file(host_path(config, in(base, platform::kHelpFileName)), message_files::kHelp);
  write_file(host_path(config, in(base, platform::kSettingsFileName)), settings_text(base));
  const std::vector<std::string> start = start_files(base);
  write_file(host_path(config, start[0]), start_batch());
  write_file(host_path(config, start[1]), kInterpreterStandIn);

  // The boot-file restorer strips everything up to the marker.
  const fs::path autoexec = host_path(config, R"(C:\AUTOEXEC.BAT)");
  const std::string loader =
      in(programs, platform::kLoaderName) + " /S=" + upper(server) + " /R=" + upper(name) + " /A=0";
  const std::string set_base = "SET " + std::string(install::kBaseVariable) + '=' + base;
  write_file(autoexec, dos_text({set_base, loader, std::string(utilities::kLastAddedLine)}) +
                           dos_text(read_lines(autoexec)));

  // Last, so that an init that was cut off can be repeated.
  write_file(pc::machine_ini(workstation), pc::machine_ini_text(config));
}

}  // namespace launcher
