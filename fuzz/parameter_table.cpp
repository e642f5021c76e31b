// Parameter tables. After a byte of options the input is a table, or settings to make one of.
#include "server/packing/parameter_table.h"

#include "control/parameters.h"
#include "support/rig.h"
#include "support/target.h"

namespace fuzz {
namespace {

using control::Lookup;

// A table of our own making is always sound, and lets the fuzzer work on the values alone.
enum Option : u8 { kFromSettings = 1 };

constexpr std::string_view kKeys[] = {"PROGRAM", "PARMS", "WORKINGDIR", "PHASEEND"};
constexpr control::Substitutions kGiven{"WS01", Rig::kTarget, "X:", "W:"};
constexpr std::size_t kLongestValue = 256;

void look_up_all(std::string_view bytes, bool is_sound) {
  // A copy of just that size, so that the sanitizer sees its end.
  const std::vector table(bytes.begin(), bytes.end());
  for (const std::string_view key : kKeys) {
    std::string value(kSecret);
    const Lookup result =
        control::QXLCCCHS({table.data(), table.size()}, "INSTALL", key, kGiven, value);
    require(result != Lookup::bad_table || !is_sound, "a table of our own is refused");
    require(result == Lookup::found || value == kSecret, "a failed lookup has left a value");
    require(value.size() <= kLongestValue && value.find('\0') == value.npos, "a value is no text");
  }
}

std::string table_of(std::string_view input) {
  std::vector<std::string> settings;
  while (!input.empty()) settings.emplace_back(take_piece(input));
  try {
    return server::parameter_table(settings);
  } catch (const std::runtime_error&) {
    return "";
  }
}

}  // namespace

std::vector<std::string> seeds() {
  const std::string settings = join({R"(INSTALL.PROGRAM=SA:\\$(DIR)\SETUP.EXE)",
                                     "INSTALL.PARMS=/N=$(WORKSTATNAME) $(SA) $(SB) $(MORE)",
                                     R"(INSTALL.WORKINGDIR=$(TargetDir)\BIN)", "INSTALL.DIR=sb:app",
                                     "INSTALL.PHASEEND=$(PHASEEND)", "$GLOBAL.MORE=$(DIR)$(DIR)"});
  return {char(kFromSettings) + settings, '\0' + table_of(settings)};
}

void run(std::string_view input) {
  // A lookup changes nothing, so one start serves them all. The country has lead bytes, and any
  // table without them reads as it would elsewhere.
  static struct Subject : Rig {
    Subject() { start(true); }
  } rig;
  const bool from_settings = take_byte(input) & kFromSettings;
  look_up_all(from_settings ? table_of(input) : std::string(input), from_settings);
}

}  // namespace fuzz
