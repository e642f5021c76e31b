/*
 * Reads a workstation's settings into a Config, and writes a Config as text in the same form.
 * Reading parses the file twice, first for its form and then for its values, so that each kind of
 * mistake gets its line and a description of what was expected. The drive folders are looked up
 * afterwards, because they can add drives that the file does not mention, and the boot drive is
 * checked last. Below that, each setter answers an empty text for success or a phrase that ends up
 * in the error message.
 */
#include "pc/machine_ini.h"

#include <ini.h>

#include <charconv>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "folder/names.h"
#include "network/socket.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using Kind = DriveConfig::Kind;

constexpr std::pair<std::string_view, Kind> kDriveKinds[] = {
    {"fixed", Kind::fixed},
    {"diskette", Kind::diskette},
    {"empty diskette", Kind::empty_diskette},
};

// Each of these answers false, and stores nothing, unless the whole text is a valid value.

template <class Number>
bool parse(std::string_view text, Number& number) {
  // from_chars takes no leading space or plus sign and reports a number too large for the type.
  // Comparing the end refuses leftovers: "55ms" stops after 55 and fails.
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  number = parsed;
  return true;
}

bool parse_letter(std::string_view text, char& letter) {
  // The cast matters: isalpha is undefined for a negative char, which a byte above 7Fh may be.
  if (text.size() != 1 || !std::isalpha(u8(text[0]))) return false;
  letter = char(std::toupper(text[0]));
  return true;
}

bool parse_version(std::string_view text, Config& config) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  std::string minor(text.substr(dot + 1));
  // One digit after the point means tens: "6.2" is minor 20, as in 6.20, while "6.02" is minor 2.
  if (minor.size() == 1) minor += '0';
  return parse(text.substr(0, dot), config.dos_major) && parse(minor, config.dos_minor);
}

bool parse_tick(std::string_view text, Config& config) {
  u16 milliseconds = 0;
  // Leaves 1 to 65535; larger numbers do not fit the u16 and fail in parse.
  if (!parse(text, milliseconds) || milliseconds == 0) return false;
  config.netbios_tick = std::chrono::milliseconds(milliseconds);
  return true;
}

// The three functions below answer what they expected, or nothing when the setting was taken.

std::string_view set_machine(Config& config, std::string_view key, std::string_view value) {
  const auto expect = [](bool valid, std::string_view what) { return valid ? "" : what; };
  if (key == "dos_version") return expect(parse_version(value, config), "a version such as 6.22");
  if (key == "boot_drive") return expect(parse_letter(value, config.boot_drive), "a drive letter");
  if (key == "last_drive") return expect(parse_letter(value, config.last_drive), "a drive letter");
  if (key == "country") return expect(parse(value, config.country), "a country code such as 81");
  if (key == "netbios_tick") return expect(parse_tick(value, config), "milliseconds");
  if (key == "clock") {
    config.instant_clock = value == "instant";
    return expect(config.instant_clock || value == "real", "real or instant");
  }
  // An unknown key is answered with the keys that would have been taken.
  return "dos_version, boot_drive, last_drive, country, clock or netbios_tick";
}

std::string_view set_drive(DriveConfig& drive, std::string_view key, std::string_view value) {
  // emplace gives parse a number to fill. A bad text leaves 0 there, but the complaint makes
  // read_machine_ini throw, so that Config is never handed out.
  if (key == "size") return parse(value, drive.size.emplace()) ? "" : "a number of bytes";
  if (key != "kind") return "kind or size";
  for (const auto& [name, kind] : kDriveKinds) {
    if (name != value) continue;
    drive.kind = kind;
    return {};
  }
  return "fixed, diskette or empty diskette";
}

// A line that begins with '#' is a comment, so such a name stands in quotes.
std::string_view set_address(Config& config, std::string_view name, std::string_view address) {
  if (!network::is_address(address)) return "an address such as 127.0.0.1:1139";
  // The size test asks for at least one character between the quotes.
  if (name.size() > 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  // Names are stored in upper case, so spellings that differ only in case share one entry, and the
  // last address wins.
  config.servers[folder::Charset().upper(name)] = address;
  return {};
}

// Collects the settings during the second parse. The complaint may be a view because the setters
// answer only string literals, which outlive the parser's line buffer.
struct Reader {
  Config config;
  std::string_view first_complaint;

  std::string_view set(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kDrive = "drive ";
    if (section == "machine") return set_machine(config, key, value);
    if (section == "netbios") return set_address(config, key, value);
    char letter = 0;
    if (section.starts_with(kDrive) && parse_letter(section.substr(kDrive.size()), letter)) {
      // This creates the drive's entry if there is none, and find_drive_folders then insists on a
      // folder for it unless it is an empty diskette. "drive c" and "drive C" lead to the same
      // entry.
      return set_drive(config.drives[letter], key, value);
    }
    return "a setting under [machine], [drive X] or [netbios]";
  }

  static int on_setting(void* self, const char* section, const char* key, const char* value) {
    auto& reader = *static_cast<Reader*>(self);
    const std::string_view complaint = reader.set(section, key, value);
    // The parser may go on after a refused line but reports the first one, so only the first
    // complaint belongs to that line number.
    if (reader.first_complaint.empty()) reader.first_complaint = complaint;
    // To the parser, 0 from a handler means an error.
    return complaint.empty();
  }
};

void find_drive_folders(const fs::path& workstation, Config& config) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const fs::path folder = workstation / std::string(1, letter);
    // A folder alone is enough to make a drive; without a section it keeps the default kind and
    // has no size.
    if (fs::is_directory(folder)) {
      config.drives[letter].folder = folder;
    } else if (config.drives.contains(letter) &&
               config.drives[letter].kind != Kind::empty_diskette) {
      throw std::runtime_error(machine_ini(workstation).string() + " names drive " + letter +
                               ", whose folder is missing: make " + folder.string());
    }
  }
}

}  // namespace

Config read_machine_ini(const fs::path& workstation) {
  const std::string file = machine_ini(workstation);
  const auto mistake = [&file](int line, std::string_view expected) {
    return std::runtime_error(file + ", line " + std::to_string(line) + ": expected " +
                              std::string(expected));
  };
  // The parser names the first bad line but not what is wrong with it, so the form is checked
  // alone.
  const ini_handler accept_all = [](void*, const char*, const char*, const char*) { return 1; };
  // A negative answer means that the file could not be read, a positive one is the first bad line,
  // and 0 is success.
  const int malformed = ini_parse(file.c_str(), accept_all, nullptr);
  if (malformed < 0) {
    throw std::runtime_error("cannot read " + file +
                             ": `skvr-workstation init` sets a workstation up");
  }
  if (malformed > 0) throw mistake(malformed, "[section] or key = value");

  Reader reader;
  // The form has already passed, so a line refused here was refused by on_setting, and
  // first_complaint is set.
  const int refused = ini_parse(file.c_str(), Reader::on_setting, &reader);
  if (refused != 0) throw mistake(refused, reader.first_complaint);
  find_drive_folders(workstation, reader.config);
  // Only now is the set of drives complete, since a boot drive may be known by its folder alone.
  if (!reader.config.drives.contains(reader.config.boot_drive)) {
    throw std::runtime_error(file + ": boot_drive must be a drive whose folder lies beside it");
  }
  return reader.config;
}

std::string machine_ini_text(const Config& config) {
  std::ostringstream out;
  // The minor version needs its two digits: minor 2 written as "6.2" would be read back as 20. The
  // width applies to that one number, so the later ones are not padded.
  out << "[machine]\n"
      << "dos_version = " << int{config.dos_major} << '.' << std::setw(2) << std::setfill('0')
      << int{config.dos_minor} << '\n'
      << "boot_drive = " << config.boot_drive << '\n'
      << "last_drive = " << config.last_drive << '\n'
      << "country = " << config.country << '\n'
      << "; real, or instant: waiting takes no time, so pop-ups close at once\n"
      << "clock = " << (config.instant_clock ? "instant" : "real") << '\n'
      << "; milliseconds; the agent gives a silent server 240 of these\n"
      << "netbios_tick = " << config.netbios_tick.count() << "\n\n"
      << "; A drive is the folder of its letter, beside this file.\n"
      << "; kind: fixed, diskette or empty diskette. size: in bytes, optional.\n";
  // The folder is not written, as reading finds it again from the drive's letter.
  for (const auto& [letter, drive] : config.drives) {
    out << "[drive " << letter << "]\n";
    for (const auto& [name, kind] : kDriveKinds) {
      if (kind == drive.kind) out << "kind = " << name << '\n';
    }
    if (drive.size) out << "size = " << *drive.size << '\n';
    out << '\n';
  }
  out << "; NETBIOS names, and the TCP addresses at which they answer.\n[netbios]\n";
  for (const auto& [name, address] : config.servers) {
    // The quotes are not part of the stored name; set_address takes them off again.
    out << (name.starts_with('#') ? '"' + name + '"' : name) << " = " << address << '\n';
  }
  return out.str();
}

}  // namespace pc
