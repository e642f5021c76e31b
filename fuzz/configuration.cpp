// The configuration. After a byte of options the input's pieces are AUTOEXEC.BAT and QORSKVR2.INI.
#include <set>

#include "launcher/environment.h"
#include "platform/calls/files.h"
#include "platform/report/report.h"
#include "support/rig.h"
#include "support/target.h"
#include "utilities/bootrest/bootrest.h"

namespace fuzz {
namespace {

using namespace platform;

enum Option : u8 { kDoubleByte = 1, kRestoreBootFiles = 2 };

constexpr std::size_t kLongestName = 8;
constexpr std::size_t kLongestLogPath = 79;

struct Subject : Rig {
  Subject() { remember(); }
};

std::string host_name(std::string_view dos_path) {
  std::string path = canonical_name(dos_path).value_or("");
  std::erase(path, ':');
  std::ranges::replace(path, '\\', '/');
  return path;
}

// Only a runtime_error counts as a refusal, after which run goes on to start the PC. An exception
// of another type passes through to the caller.
void boot(const Rig& rig) {
  try {
    launcher::boot_environment(rig.config);
  } catch (const std::runtime_error&) {
    // The launcher tells its user.
  }
}

}  // namespace

std::vector<std::string> seeds() {
  const Subject rig;
  const std::string autoexec = rig.read(Rig::kAutoexec);
  const std::string settings = rig.read(Rig::kSettings);
  return {'\0' + join({autoexec, settings}),
          char(kRestoreBootFiles) +
              join({"SET SKVRBASE=C:\\SKVR\r\nPATH %SKVRBASE%\r\n" + autoexec +
                        "c:\\qxlcmldr.com /t=10,20 /u=me /a=1\r\nREM LAST_LINE\r\nECHO\r\n\x1A",
                    "// logs\r\n" + settings + "errorlogfile=d:\\app\\e.log\nAttachTimeout=+60"})};
}

void run(std::string_view input) {
  static Subject rig;
  const u8 options = take_byte(input);
  // Each take shortens the input, so these two lines must keep the order in which seeds joins the
  // files.
  rig.write(Rig::kAutoexec, take_piece(input));
  rig.write(Rig::kSettings, take_piece(input));
  boot(rig);
  rig.start(options & kDoubleByte);
  // Sitting a pop-up out would take most of our time.
  rig.pc().keyboard().type("\r");

  const CUST_TBL& record = rig.configuration();
  // Whatever the two files say, the record has to stay within these bounds; -1 is the lowest
  // timeout let through.
  require(record.server_name.size() <= kLongestName &&
              record.requester_name.size() <= kLongestName && record.adapter <= 1 &&
              record.message_log.size() <= kLongestLogPath &&
              record.error_log.size() <= kLongestLogPath && record.attach_timeout >= -1,
          "a value is out of its range");
  // One report of each sort puts the configured log paths to use before put_back looks at the
  // files.
  LogMessage(Message::unexpected_error);
  LogError("QXLFUZZ", "MODULE", "ACTION", record.server_name, kSevere);

  std::set<std::string> allowed = {"C/AUTOEXEC.BAT",           "C/SKVR/QORSKVR2.INI",
                                   "C/SKVR/BIN/QXLCOUNT",      "C/SKVR/ERROR.DAT",
                                   "C/SKVR/MESSAGE.DAT",       host_name(record.message_log),
                                   host_name(record.error_log)};
  if (options & kRestoreBootFiles) {
    utilities::bootrest();
    require(rig.exists(Rig::kAutoexec), "AUTOEXEC.BAT is lost");
  }
  // In a name on the host, a backslash that is a trail byte has stayed one.
  rig.put_back([&](std::string path) {
    // host_name has made slashes of such bytes too. Without the same here, a log whose name holds
    // the bytes 83 5C would not be found in the set.
    std::ranges::replace(path, '\\', '/');
    return allowed.contains(path);
  });
}

}  // namespace fuzz
