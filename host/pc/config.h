// The hardware of one workstation.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/bytes.h"

namespace pc {

struct DriveConfig {
  enum class Kind { fixed, diskette, empty_diskette };

  std::filesystem::path folder;
  Kind kind = Kind::fixed;
  std::optional<u64> size;  // in bytes; without one the drive is as large as the host's
};

struct Config {
  u8 dos_major = 6;
  u8 dos_minor = 22;
  char boot_drive = 'C';
  char last_drive = 'Z';
  u16 country = 1;
  std::map<char, DriveConfig> drives;
  std::map<std::string, std::string> servers;  // NETBIOS name to "address:port"

  // Waiting moves the time of day on at once instead of taking that long.
  bool instant_clock = false;
  // The unit in which NETBIOS counts its time-outs. They always run in real time.
  std::chrono::milliseconds netbios_tick{500};
  // The screen, the keyboard and the standard handles are those of this process. Otherwise they
  // exist only in memory.
  bool host_console = false;
};

// The countries whose tables DOS has here, in rising order. Any other takes those of the first.
std::vector<u16> known_countries();
// The same as a list for a reader: "1, 31, 81".
std::string known_countries_text();

}  // namespace pc
