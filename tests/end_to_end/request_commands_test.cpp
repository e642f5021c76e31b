// skvr-server's commands that write requests and report on them.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "server/resources.h"
#include "support/site.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::from_hex;
using test::Words;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// A record of a log, of another time than now, as a country with a clock of 24 hours writes it.
std::string record_at(std::chrono::system_clock::duration from_now,
                      const std::string& text = "QXL0211: An unexpected error stopped the work.") {
  const std::time_t time =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + from_now);
  std::tm local{};
  char line[64] = "";
  std::strftime(line, sizeof line, "** Skelvorantis logged at %H:%M:%S %d.%m.%Y **\r\n",
                localtime_r(&time, &local));
  return line + text + "\r\n\r" + std::string(79, '\xCD') + "\r\n";
}

// The log as a clock that is `ahead` of the host's would have written it, in a country with a clock
// of 12 hours, whose record headers end "08:41:29 (AM) 01-04-2027 **".
std::string shifted(std::string log, std::chrono::seconds ahead) {
  constexpr std::string_view kHeader = "logged at ";
  for (std::size_t at = log.find(kHeader); at != log.npos; at = log.find(kHeader, at + 1)) {
    std::tm local{.tm_isdst = -1};
    char noon[3] = "";
    const std::size_t time = at + kHeader.size();
    if (std::sscanf(log.c_str() + time, "%2d:%2d:%2d (%2[AP]M) %2d-%2d-%4d", &local.tm_hour,
                    &local.tm_min, &local.tm_sec, noon, &local.tm_mon, &local.tm_mday,
                    &local.tm_year) != 7) {
      continue;
    }
    local.tm_hour = local.tm_hour % 12 + (noon[0] == 'P' ? 12 : 0);
    local.tm_mon -= 1;
    local.tm_year -= 1900;
    const std::time_t moved = std::mktime(&local) + ahead.count();
    char written[32] = "";
    const std::size_t length = std::strftime(written, sizeof written, "%I:%M:%S (%p) %m-%d-%Y",
                                             localtime_r(&moved, &local));
    log.replace(time, length, written);
  }
  return log;
}

// Offsets in the file, and the bytes that stand there.
using Pieces = std::map<std::size_t, std::string>;

class RequestCommands : public testing::Test {
 protected:
  RequestCommands() {
    site.pack("APP.PKG", {{"APP.TXT", std::string(2049, 'a')}});
    test::write_file(site.server_folder() / "FILESERV/BIN/JOB.BAT", "@ECHO OFF\r\n");
  }

  void expect_file(const std::string& id, std::size_t size, const Pieces& pieces) const {
    const std::string file = test::read_file(site.requests() / (id + ".CLI"));
    ASSERT_EQ(file.size(), size) << id;
    for (const auto& [offset, bytes] : pieces) {
      EXPECT_EQ(file.substr(offset, bytes.size()), bytes) << id << " at " << offset;
    }
  }

  test::Site site;
};

TEST_F(RequestCommands, WriteEachFieldWhereAnAgentReadsIt) {
  constexpr std::size_t kKind = 262, kState = 1836, kEntry = 7086, kEntrySize = 1514;
  const std::string install = site.queue("install", {"app.pkg", R"(c:\app\)", "APP.PKG", R"(D:\)",
                                                     "--unselected", "2", "--name", "APP.1"});
  // clang-format off
  expect_file(install, kEntry + 2 * kEntrySize, {
      {2,             R"(\\SERVER\FILESERV )"},
      {kKind,         from_hex("00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00")},
      {kKind + 0x22,  from_hex("10 00 00 30 00 20 20")},
      {1620,          "APP             1                "},
      {kState,        from_hex("05 00 00 00 4E 00 00 00")},
      {kState + 90,   from_hex("00 FF 00 00")},
      {kState + 104,  from_hex("01 00")},
      {kState + 192,  from_hex("00 00 10 00 00")},
      {7072,          from_hex("02 00 AE 1B 00 00")},
      {kEntry,        "    "},
      {kEntry + 32,   "APP              "},
      {kEntry + 192,  from_hex("03 00") + R"(\\SERVER\FILESERV\APP.PKG)" + '\0'},
      {kEntry + 454,  R"(\\SERVER\REQREPLY\CMF00001.BK1)"s + '\0'},
      {kEntry + 531,  "P"},
      {kEntry + 724,  "C:\\APP\0"s},
      {kEntry + kEntrySize + 724, "D:\\\0"s}});
  expect_file(site.queue("install", {"APP.PKG", R"(C:\APP)", "--trial", R"(C:\TRY)", "--backup",
                                     "attempted", "--discard-backup", "--no-space-check"}),
              kEntry + kEntrySize, {
      {kKind + 0x22,  from_hex("20 00 00 10 00 10 20")},
      {kState + 194,  "0"},
      {kEntry + 1244, "C:\\TRY\0"s}});
  expect_file(site.queue("remove", {"1"}), kEntry + kEntrySize, {
      {kKind + 12,    from_hex("00 00 01 00")},
      {kState,        from_hex("02 00")},
      {kEntry,        "IRU "},
      {kEntry + 454,  R"(\\SERVER\REQREPLY\CMF00001.BK1)"}});
  // Only the .BAT need be there.
  expect_file(site.queue("execute", {"bin/job.exe", "one", "Two", "--batch"}), 7086 + 284, {
      {kKind + 2,     from_hex("01 00 00 00")},
      {kKind + 1027,  "one Two" + std::string(246, ' ')},
      {kState,        from_hex("02 00")},
      {7086,          R"(\\SERVER\FILESERV\BIN\JOB.BAT)"s + '\0'},
      {7350,          from_hex("00 00 01 00")}});
  expect_file(site.queue("restart", {"--cancelled"}), 7086, {
      {kKind + 2,     from_hex("00 00 01 00")},
      {kState,        from_hex("03 00")},
      {kState + 192,  from_hex("01")}});
  // clang-format on
}

TEST_F(RequestCommands, RequestsOfOneMomentDifferInTheirDosTimes) {
  std::string last_time;
  for (int i = 0; i < 5; ++i) {
    const std::string id = site.queue("restart");
    const std::string time = test::snapshot(site.requests())[id + ".CLI"].substr(0, 10);
    EXPECT_GT(time, last_time);
    last_time = time;
  }
}

TEST_F(RequestCommands, ARefusalSaysWhyAndWritesNothing) {
  const fs::path file_server = site.server_folder() / "FILESERV";
  fs::copy(file_server / "APP.PKG", file_server / "A B.PKG");
  fs::copy(file_server / "APP.PKG", file_server / "A B.COM");
  fs::copy(file_server / "APP.PKG", file_server / "MYAPPLICATION.PKG");
  for (const char* name : {"MOTD.TXT", "BIN/JOB.BA", "BIN/JOB", "BIN/JOB.X"})
    test::write_file(file_server / name, "");
  const std::string restart = site.queue("restart");
  const std::string plain = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const std::string final = site.queue("install", {"APP.PKG", R"(C:\APP)", "--backup", "none"});
  const std::string empty = site.queue("install", {"APP.PKG", R"(C:\APP)", "--unselected", "1"});
  const std::string trial = site.queue("install", {"APP.PKG", R"(C:\APP)", "--trial", R"(C:\TRY)"});
  const std::string promote = site.queue("install", {"--promote", trial});
  Words eight;
  for (int i = 0; i < 8; ++i) eight.insert(eight.end(), {"APP.PKG", R"(C:\APP)"});
  // clang-format off
  const std::tuple<std::string, Words, std::string> cases[] = {
      {"install", {},                                       "1 to 7 changes"},
      {"install", eight,                                    "1 to 7 changes"},
      {"install", {"APP.PKG"},                              "give a TARGET"},
      {"install", {"NONE.PKG", R"(C:\APP)"},                "is not in"},
      {"install", {"../FILESERV/APP.PKG", R"(C:\APP)"},     "is not in"},
      {"install", {"MYAPPLICATION.PKG", R"(C:\APP)"},       "has no 8.3 name"},
      {"install", {"A B.PKG", R"(C:\APP)"},                 "has a blank"},
      {"install", {"BIN/JOB.BAT", R"(C:\APP)"},             "not a whole packed file"},
      {"install", {"APP.PKG", "C:APP"},                     "no DOS directory"},
      {"install", {"APP.PKG", R"(C:\MY APP)"},              "no DOS directory"},
      {"install", {"APP.PKG", "C:\\\x95\x5C APP"},          "no DOS directory"},
      {"install", {"APP.PKG", R"(C:\APP\..)"},              "no DOS directory"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "2"}, "no change 2"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "+1"}, "'+1' is no number"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", " 1"}, "' 1' is no number"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "0x1"}, "'0x1' is no number"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "1x"}, "'1x' is no number"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "-1"}, "'-1' is no number"},
      {"install", {"APP.PKG", R"(C:\)", "--unselected", "8"}, "'8' is no number up to 7"},
      {"install", {"--promote", plain},                     plain + " is no trial install"},
      {"install", {"--promote", final},                     final + " is no trial install"},
      {"install", {"--promote", trial, "--backup", "none"}, "--backup excludes --promote"},
      {"install", {"--promote", trial, "--unselected", "1"}, "--unselected excludes --promote"},
      {"install", {"--promote", trial},                     promote + " waits to promote " + trial},
      {"remove",  {trial},                                  promote + " waits to promote " + trial},
      {"remove",  {"9"},                                    "no request CMF00009"},
      {"remove",  {restart},                                "no install request"},
      {"remove",  {final},                                  "keeps no backup"},
      {"remove",  {empty},                                  "each of its changes is unselected"},
      {"execute", {"A B.COM"},                              "has a blank"},
      {"execute", {"MOTD.TXT"},                             "name a .COM, .EXE or .BAT"},
      {"execute", {"BIN/JOB.BA"},                           "name a .COM, .EXE or .BAT"},
      {"execute", {"BIN/JOB", "--batch"},                   "three letters"},
      {"execute", {"BIN/JOB.X", "--batch"},                 "three letters"},
      {"execute", {"MOTD.TXT", "--batch"},                  "'MOTD.BAT' is not in"},
      {"execute", {"BIN/JOB.BAT", std::string(100, 'x')},   "exceed 108"},
      {"restart", {"--name", "TWO..DOTS"},                  "no request name"},
      {"restart", {"--name", "\xC3\x89" "DITEUR"},          "signs of ASCII alone"},
      {"install", {"APP.PKG", R"(C:\APP)", "--name", "APP.\xE9"}, "signs of ASCII alone"},
      {"execute", {"BIN/JOB.BAT", "--name", "JOB\x1B[2J"},   "signs of ASCII alone"},
      {"restart", {"--name", "BAD NAME"},                   "'BAD NAME' has a blank"},
      {"restart", {"--name", "BAD\x7F"},                    "signs of ASCII alone"},
      {"execute", {"BIN/JOB.BAT", "caf\xC3\xA9"},            "beyond ASCII"},
      {"execute", {"BIN/JOB.BAT", "one\rtwo"},              "beyond ASCII or a control"},
      {"install", {"APP.PKG", R"(C:\APP)", "--trial", ""},              "'' is no DOS directory"},
      {"install", {"--promote", ""},                        "the request is empty"},
      {"remove",  {""},                                     "the request is empty"},
      {"install", {"APP.PKG", R"(C:\APP)", "--trial", R"(c:\app\)"},   "overlap"},
      {"install", {"APP.PKG", R"(C:\APP)", "--trial", R"(C:\APP\TRY)"}, "overlap"},
      {"install", {"APP.PKG", R"(C:\APP\TRY)", "--trial", R"(C:\)"},   "overlap"},
      {"install", {"APP.PKG", R"(D:\)", "APP.PKG", R"(C:\APP\A)", "--trial", R"(C:\APP)"},
                                                            "the trial directory C:\\APP and the target C:\\APP\\A"},
  };
  // clang-format on
  const test::Tree before = test::snapshot(site.requests());
  for (const auto& [verb, arguments, complaint] : cases) {
    const test::Finished refused = site.ask(verb, arguments);
    EXPECT_EQ(refused, 2);
    EXPECT_THAT(refused.output, HasSubstr(complaint));
  }
  EXPECT_EQ(test::snapshot(site.requests()), before);
}

TEST_F(RequestCommands, AFileMayBeGivenByAHostPathThatLeadsIntoFileserv) {
  const fs::path file_server = site.server_folder() / "FILESERV";
  const auto first_file = [&](const std::string& id) {
    const server::QueuedRequest queued = server::Queue(site.server_folder(), "WS01").find(id);
    const server::Request& request = queued.request.value();
    return std::string(request.program ? request.program->program.view()
                                       : request.entries.at(0).change_file.view());
  };
  for (const fs::path& given : {file_server / "APP.PKG", file_server / "BIN" / ".." / "APP.PKG"}) {
    EXPECT_EQ(first_file(site.queue("install", {given, R"(C:\APP)"})),
              R"(\\SERVER\FILESERV\APP.PKG)");
  }
  EXPECT_EQ(first_file(site.queue("execute", {file_server / "BIN" / "JOB.BAT"})),
            R"(\\SERVER\FILESERV\BIN\JOB.BAT)");

  // Neither a link nor a climb leads out, however the path begins.
  const test::TempFolder elsewhere;
  fs::copy(file_server / "APP.PKG", elsewhere / "OUT.PKG");
  fs::create_symlink(elsewhere / "OUT.PKG", file_server / "LINK.PKG");
  const test::Tree before = test::snapshot(site.requests());
  for (const fs::path& given :
       {elsewhere / "OUT.PKG", file_server / "LINK.PKG", file_server / ".." / "FILESERV.PKG"}) {
    const test::Finished refused = site.ask("install", {given, R"(C:\APP)"});
    EXPECT_EQ(refused, 2);
    EXPECT_THAT(refused.output, HasSubstr("'" + given.string() + "' lies outside")) << given;
  }
  EXPECT_EQ(test::snapshot(site.requests()), before);
}

TEST_F(RequestCommands, ATrialDirectoryMayLieBesideTheTarget) {
  for (const char* trial : {R"(C:\APPX)", R"(D:\APP)", R"(C:\AP)"}) {
    EXPECT_EQ(site.ask("install", {"APP.PKG", R"(C:\APP)", "--trial", trial}), 0) << trial;
  }
}

TEST_F(RequestCommands, ARequestNumberIsTakenInEitherCase) {
  const std::string trial = site.queue("install", {"APP.PKG", R"(C:\APP)", "--trial", R"(C:\TRY)"});
  const std::string install = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const auto lower = [](std::string id) {
    std::ranges::transform(id, id.begin(), [](unsigned char c) { return std::tolower(c); });
    return id;
  };
  const std::string promote = site.queue("install", {"--promote", lower(trial)});
  const std::string remove = site.queue("remove", {lower(install)});
  EXPECT_THAT(site.ask("remove", {trial}).output,
              HasSubstr(promote + " waits to promote " + trial));
  EXPECT_THAT(site.ask("remove", {install}).output,
              HasSubstr(remove + " waits to remove " + install));
}

TEST_F(RequestCommands, AWorkstationThatHasNeverCalledIsNamedAsSuch) {
  const std::string never = "WS01 has not reached this server yet";
  for (int queued = 0; queued < 2; ++queued) {
    EXPECT_THAT(site.ask("restart").output, HasSubstr(never)) << "request " << queued;
  }
  ASSERT_EQ(site.run(), 0);
  const test::Finished queued = site.ask("restart");
  EXPECT_EQ(queued, 0);
  EXPECT_THAT(queued.output, testing::Not(HasSubstr(never)));
}

TEST_F(RequestCommands, NamesThatDosTakesForOneAreShownAndNotChosenFrom) {
  const fs::path file_server = site.server_folder() / "FILESERV";
  const std::string install = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const std::string execute = site.queue("execute", {"BIN/JOB.BAT"});
  // Made by hand, beside what the commands made.
  fs::copy(file_server / "APP.PKG", file_server / "app.pkg");
  fs::copy(file_server / "BIN", file_server / "bin");
  const std::string both_changes = (file_server / "APP.PKG").string() + " and " +
                                   (file_server / "app.pkg").string() +
                                   " are one name to DOS, and the server serves the first";
  const std::string both_folders = (file_server / "BIN").string() + " and " +
                                   (file_server / "bin").string() + " are one name to DOS";
  const test::Tree before = test::snapshot(site.requests());
  const std::tuple<std::string, Words, std::string> cases[] = {
      {"install", {"app.pkg", R"(C:\APP)"}, "'app.pkg' is ambiguous: " + both_changes},
      {"execute", {"BIN/JOB.BAT"}, "'BIN/JOB.BAT' is ambiguous: " + both_folders},
  };
  for (const auto& [verb, arguments, complaint] : cases) {
    const test::Finished refused = site.ask(verb, arguments);
    EXPECT_EQ(refused, 2);
    EXPECT_THAT(refused.output, HasSubstr(complaint));
  }
  EXPECT_EQ(test::snapshot(site.requests()), before);

  const std::string indent(28, ' ');
  const std::string status = site.ask("status").output;
  EXPECT_THAT(status, HasSubstr(install + "  waiting  install APP\n" + indent + both_changes));
  EXPECT_THAT(status, HasSubstr(execute + "  waiting  execute JOB\n" + indent + both_folders));
}

TEST_F(RequestCommands, AWorkstationsFolderIsTheOneThatTheServerFindsInAnyCase) {
  const fs::path all = site.server_folder() / "REQREPLY";
  for (const char* folder : {"ws02", "Ws03", "ws03"}) fs::create_directory(all / folder);
  for (const auto& [workstation, folder] : {std::pair("WS02", "ws02"), {"ws03", "Ws03"}}) {
    const test::Finished queued =
        test::Command({test::built("skvr-server"), "restart", site.server_folder(), workstation})
            .wait();
    EXPECT_EQ(queued, 0) << queued.output;
    EXPECT_TRUE(fs::exists(all / folder / "CMF00001.CLI")) << folder;
    EXPECT_EQ(server::workstation_folder(site.server_folder(), workstation), all / folder);
  }
  EXPECT_FALSE(fs::exists(all / "WS02"));
  EXPECT_FALSE(fs::exists(all / "WS03"));
  const std::string status =
      test::Command({test::built("skvr-server"), "status", site.server_folder()}).wait().output;
  EXPECT_EQ(std::ranges::count(status, '\n'), 2) << status;
}

TEST_F(RequestCommands, OnlyAServersFolderTakesRequests) {
  const test::TempFolder elsewhere;
  fs::create_directory(elsewhere / "EMPTY");
  const fs::path workstation = site.workstation();
  // clang-format off
  const std::pair<std::string, std::string> folders[] = {
      {"",                   "DIR is empty"},
      {elsewhere / "SRV",    "there is no folder"},
      {elsewhere / "EMPTY",  "holds no server (no FILESERV and no REQREPLY)"},
      {workstation,          "is a workstation's folder"},
      {site.requests(),      "is a workstation's folder"},
  };
  const Words commands[] = {
      {"install", "WS01", "APP.PKG", R"(C:\APP)"},
      {"remove",  "WS01", "1"},
      {"execute", "WS01", "BIN/JOB.BAT"},
      {"restart", "WS01"},
      {"status"},
  };
  // clang-format on
  const auto everything = [&] {
    return std::tuple(test::snapshot(elsewhere.path()), test::snapshot(workstation),
                      test::snapshot(site.server_folder()));
  };
  const auto before = everything();
  for (const auto& [folder, complaint] : folders) {
    for (Words words : commands) {
      words.insert(words.begin() + 1, folder);
      words.insert(words.begin(), test::built("skvr-server"));
      const test::Finished refused = test::Command(words).wait();
      EXPECT_EQ(refused, 2) << words[1] << ' ' << folder;
      EXPECT_THAT(refused.output, HasSubstr(complaint));
    }
  }
  // Nor does a refusal on a server make a folder for a workstation that has none yet.
  const test::Finished refused =
      test::Command({test::built("skvr-server"), "install", site.server_folder(), "WS02",
                     "NONE.PKG", "C:\\APP"})
          .wait();
  EXPECT_EQ(refused, 2);
  EXPECT_TRUE(everything() == before);
}

TEST_F(RequestCommands, ANumberIsTakenWhileAFileBearsItAndOnlyTheHighestComesBack) {
  site.queue("restart");
  // The agent has a request in hand whose file has been deleted, and has left a backup.
  test::write_file(site.requests() / "QORSKVR2.CCK", from_hex("00 00") + "CMF00004.CLI");
  EXPECT_EQ(site.queue("restart"), "CMF00005");
  test::write_file(site.requests() / "cmf00007.bk1", "");
  EXPECT_EQ(site.queue("restart"), "CMF00008");
  // Withdrawn before the agent took it up, the newest request leaves its number to the next.
  std::filesystem::remove(site.requests() / "CMF00008.CLI");
  EXPECT_EQ(site.queue("restart"), "CMF00008");
}

TEST_F(RequestCommands, StatusTellsEachOutcomeInWords) {
  const test::Finished of_all =
      test::Command({test::built("skvr-server"), "status", site.server_folder()}).wait();
  EXPECT_EQ(of_all, 0);
  EXPECT_EQ(of_all.output, "No requests.\n");
  EXPECT_EQ(site.ask("status").output,
            "No requests.\nWS01 has not reached this server, and nothing has been asked of it.\n");
  site.queue("install", {"APP.PKG", R"(C:\APP)", "--name", "APP.1"});
  site.queue("install", {"APP.PKG", R"(C:\APP)", "--name", "APP.2", "--discard-backup"});
  site.edit(site.queue("install", {"APP.PKG", R"(C:\APP)"}),
            [](server::Request& request) { request.entries[0].set_kilobytes(0xFFFFFFFF); });
  site.queue("execute", {"BIN/JOB.BAT"});
  site.run();
  site.run();
  // Copied in, a file keeps its time: the agent ends it later without writing into it.
  test::write_file(site.requests() / "CMF00005.CLI", "cut short");
  std::filesystem::last_write_time(site.requests() / "CMF00005.CLI",
                                   std::filesystem::file_time_type::clock::now() - 1h);
  site.run();
  site.edit(site.queue("restart"),
            [](server::Request& request) { request.header.name.fill("\x1B[2J", ' '); });

  EXPECT_EQ(site.ask("status").output, R"(WS01     CMF00001  done     install APP.1
                            installed; the backup is kept
WS01     CMF00002  done     install APP.2
                            installed; the backup was discarded
WS01     CMF00003  failed   install APP
                            alert 2127/1: a disk is full, or the server was lost (APP)
                            not enough space; nothing was changed
WS01     CMF00004  done     execute JOB
                            result 0
WS01     CMF00005  ERR      (malformed)
                            the agent gave it up: see its LOG/ERROR.DAT
WS01     CMF00006  waiting  restart ?[2J
)");
  EXPECT_THAT(site.ask("remove", {"3"}).output, HasSubstr("keeps no backup"));
}

TEST_F(RequestCommands, StatusAndRefusalsFollowWhatLaterRequestsDid) {
  const std::string removed = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const std::string trial =
      site.queue("install", {"APP.PKG", R"(C:\TRIED)", "--trial", R"(C:\TRY)"});
  site.run();
  site.queue("remove", {removed});
  site.queue("install", {"--promote", trial, "--name", "APP.TRIED"});
  site.run();

  EXPECT_EQ(site.ask("status").output, R"(WS01     CMF00001  done     install APP
                            installed; removed by CMF00003
WS01     CMF00002  done     install APP
                            installed; promoted by CMF00004
WS01     CMF00003  done     remove APP
WS01     CMF00004  done     install APP.TRIED
                            installed; no backup
)");
  EXPECT_THAT(site.ask("remove", {removed}).output,
              HasSubstr("CMF00001 has been removed by CMF00003 already"));
  EXPECT_THAT(site.ask("remove", {trial}).output,
              HasSubstr("CMF00002 has been promoted by CMF00004 already"));
  EXPECT_THAT(site.ask("install", {"--promote", trial}).output,
              HasSubstr("CMF00002 has been promoted by CMF00004 already"));
}

TEST_F(RequestCommands, StatusSaysWhatAFailureHasLeft) {
  site.pack("FOUR.PKG", {{"SETUP.COM", from_hex("B8 04 4C CD 21")}},  // exits with 4
            {R"(INSTALL.PROGRAM=$(TARGETDIR)\SETUP.COM)"});
  site.queue("install", {"APP.PKG", R"(A:\APP)"});  // a diskette drive
  site.queue("install", {"APP.PKG", R"(Q:\APP)"});  // no drive at all
  site.queue("install", {"APP.PKG", R"(C:\APP)", "--unselected", "1"});
  const std::string severe = site.queue("install", {"FOUR.PKG", R"(C:\FOUR)"});
  site.run();
  const std::string refused = R"(WS01     CMF00001  failed   install APP
                            a target drive cannot be used; nothing was changed
WS01     CMF00002  failed   install APP
                            a target drive cannot be used; nothing was changed
WS01     CMF00003  done     install APP
                            nothing was installed: each change is unselected
WS01     CMF00004  failed   install FOUR
)";
  EXPECT_EQ(
      site.ask("status").output,
      refused +
          R"(                            not rolled back; `skvr-server remove` puts the backup back
                            a step failed severely: see its LOG/ERROR.DAT
)");

  // A failure of a later request has written ERROR.DAT anew.
  fs::remove(site.requests() / (severe + ".BK1"));
  test::write_file(site.requests() / "LOG/ERROR.DAT", record_at(1h));
  EXPECT_EQ(site.ask("status").output,
            refused + R"(                            not rolled back; the backup is gone
                            a step failed severely: see its LOG/MESSAGE.DAT
)");
  EXPECT_THAT(site.ask("remove", {severe}).output,
              HasSubstr("the backup CMF00004.BK1 of CMF00004 is missing or damaged"));

  // The server's disk was full, so that its logs hold only what came before.
  const std::string none = R"(a step failed severely: the server holds no record of it: see the )"
                           R"(workstation's own, C:\SKVR\MESSAGE.DAT)";
  test::write_file(site.requests() / "LOG/MESSAGE.DAT",
                   record_at(-1h, "QXL0221: The install request APP succeeded."));
  EXPECT_THAT(site.ask("status").output, HasSubstr(none));
  fs::remove_all(site.requests() / "LOG");
  EXPECT_THAT(site.ask("status").output, HasSubstr(none));
}

TEST_F(RequestCommands, StatusSaysOfAnInstallWithoutABackupNoMoreThanItKnows) {
  site.queue("install", {"APP.PKG", R"(C:\APP)", "--backup", "none"});
  fs::remove(site.server_folder() / "FILESERV/APP.PKG");
  site.run();
  EXPECT_EQ(site.ask("status").output, R"(WS01     CMF00001  failed   install APP
                            alert 2202/1: a file that the request names is missing or unusable (APP)
                            no backup was asked for, so nothing was rolled back
)");
}

TEST_F(RequestCommands, StatusSaysWhatBecomesOfTheBackupOfAnInstallGivenUp) {
  site.pack("GIVEUP.PKG", {{"SETUP.COM", from_hex("B8 3B 4C CD 21")}},  // exits with 59
            {R"(INSTALL.PROGRAM=$(TARGETDIR)\SETUP.COM)"});
  const std::string given_up = site.queue("install", {"GIVEUP.PKG", R"(C:\GIVEUP)"});
  site.run();
  EXPECT_THAT(site.ask("status").output,
              HasSubstr("ERR      install GIVEUP\n"
                        "                            the agent gave it up: see its LOG/ERROR.DAT\n"
                        "                            `skvr-server remove` puts the backup back"));
  site.queue("remove", {given_up});
  site.run();
  EXPECT_THAT(site.ask("status").output, HasSubstr("removed by CMF00002"));
}

TEST_F(RequestCommands, StatusFindsTheRecordsOfARequestByTheWorkstationsClockAlone) {
  site.pack("FOUR.PKG", {{"SETUP.COM", from_hex("B8 04 4C CD 21")}},  // exits with 4
            {R"(INSTALL.PROGRAM=$(TARGETDIR)\SETUP.COM)"});
  site.queue("restart", {"--cancelled"});
  site.queue("install", {"FOUR.PKG", R"(C:\FOUR)"});
  test::write_file(site.requests() / "CMF00003.CLI", "cut short");
  site.run();
  site.run();
  const std::string expected =
      "failed   install FOUR\n"
      "                            not rolled back; `skvr-server remove` "
      "puts the backup back\n"
      "                            a step failed severely: see its "
      "LOG/ERROR.DAT\nWS01     CMF00003  ERR      (malformed)\n"
      "                            the agent gave it up: see its "
      "LOG/ERROR.DAT\n";
  ASSERT_THAT(site.ask("status").output, HasSubstr(expected));

  const fs::path logs = site.requests() / "LOG";
  const std::string messages = test::read_file(logs / "MESSAGE.DAT");
  const std::string errors = test::read_file(logs / "ERROR.DAT");
  for (const std::chrono::seconds ahead : {11s, -3600s, 86400s}) {
    test::write_file(logs / "MESSAGE.DAT", shifted(messages, ahead));
    test::write_file(logs / "ERROR.DAT", shifted(errors, ahead));
    EXPECT_THAT(site.ask("status").output, HasSubstr(expected)) << ahead.count();
  }
}

TEST_F(RequestCommands, StatusPlacesARequestsRecordsBetweenTheEndsOfOthers) {
  site.pack("FOUR.PKG", {{"SETUP.COM", from_hex("B8 04 4C CD 21")}},  // exits with 4
            {R"(INSTALL.PROGRAM=$(TARGETDIR)\SETUP.COM)"});
  site.queue("restart", {"--cancelled"});
  site.queue("install", {"FOUR.PKG", R"(C:\FOUR)"});
  site.run();
  // Queued while the install ran.
  site.queue("restart");
  const std::string severe = "a step failed severely: see its LOG/";
  const auto at = [](int second, const std::string& text) {
    return "** Skelvorantis logged at 03:00:" + std::to_string(10 + second) +
           " (PM) 02-01-2030 **\r\n" + text + "\r\n\r" + std::string(79, '\xCD') + "\r\n";
  };
  const fs::path logs = site.requests() / "LOG";
  // The install's own records come before its end, and the error report with them.
  test::write_file(logs / "MESSAGE.DAT",
                   at(0, "QXL0228: The restart request failed.") +
                       at(2, "QXL0237: The install program SETUP.COM of FOUR\r\nfailed.") +
                       at(9, "QXL0225: The install request FOUR failed."));
  test::write_file(logs / "ERROR.DAT", at(2, "Detect error in Skelvorantis CM component."));
  EXPECT_THAT(site.ask("status").output, HasSubstr(severe + "ERROR.DAT"));
  // Logged just before the message that tells of it, a report may fall in the second before.
  test::write_file(logs / "ERROR.DAT", at(1, "Detect error in Skelvorantis CM component."));
  EXPECT_THAT(site.ask("status").output, HasSubstr(severe + "ERROR.DAT"));
  // An error report of the restart before is none of the install's.
  test::write_file(logs / "ERROR.DAT", at(0, "Detect error in Skelvorantis CM component."));
  EXPECT_THAT(site.ask("status").output, HasSubstr(severe + "MESSAGE.DAT"));
}

TEST_F(RequestCommands, StatusReadsNoFileThatIsNotARegularOneAndSaysSo) {
  test::write_file(site.requests() / "CMF00001.CLI", "cut short");
  site.run();
  const fs::path logs = site.requests() / "LOG";
  fs::remove(logs / "ERROR.DAT");
  ASSERT_EQ(mkfifo((logs / "ERROR.DAT").c_str(), 0600), 0);
  fs::remove(logs / "MESSAGE.DAT");
  fs::create_symlink("/dev/zero", logs / "MESSAGE.DAT");
  ASSERT_EQ(mkfifo((site.requests() / "CMF00002.CLI").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", site.requests() / "CMF00003.CLI");
  fs::remove(site.requests() / "QORSKVR2.CCK");
  ASSERT_EQ(mkfifo((site.requests() / "QORSKVR2.CCK").c_str(), 0600), 0);

  const auto ask = [&](const Words& words) {
    Words command{"timeout", "20", test::built("skvr-server")};
    command.insert(command.end(), words.begin(), words.end());
    return test::Command(command).wait();
  };
  const test::Finished status = ask({"status", site.server_folder()});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(status.output, R"(WS01     CMF00001  ERR      (malformed)
                            the agent gave it up: LOG/MESSAGE.DAT could not be read, so which log holds a record of it is not known: see the workstation's own, C:\SKVR\MESSAGE.DAT unless its QORSKVR2.INI says otherwise
                            LOG/MESSAGE.DAT is a symbolic link, so it was not read
                            LOG/ERROR.DAT is no regular file, so it was not read
WS01     CMF00002  waiting  (malformed)
                            CMF00002.CLI is no regular file, so it was not read
WS01     CMF00003  waiting  (malformed)
                            CMF00003.CLI is a symbolic link, so it was not read
)");
  const test::Finished remove = ask({"remove", site.server_folder(), "WS01", "2"});
  EXPECT_EQ(remove, 2);
  EXPECT_THAT(remove.output, HasSubstr("CMF00002 is no install request"));
  // A checkpoint that is a pipe is none that the agent made, so the workstation counts as unseen.
  const test::Finished restart = ask({"restart", site.server_folder(), "WS01"});
  EXPECT_EQ(restart, 0);
  EXPECT_THAT(restart.output, HasSubstr("CMF00004 waits for WS01.\n"));
}

TEST_F(RequestCommands, StatusClaimsNoOutcomeOfAnEndFileThatCannotBeRead) {
  test::write_file(site.requests() / "CMF00001.END", "cut short");
  ASSERT_EQ(mkfifo((site.requests() / "CMF00002.END").c_str(), 0600), 0);
  const std::string status = site.ask("status").output;
  EXPECT_THAT(status, HasSubstr("CMF00001  unknown  (malformed)"));
  EXPECT_THAT(status, HasSubstr("CMF00002  unknown  (malformed)"));
  EXPECT_THAT(status, Not(HasSubstr("failed")));
}

TEST_F(RequestCommands, StatusSaysWhichRequestTheAgentIsAtWorkOn) {
  // Never ends, once it has told that it runs.
  test::write_file(site.server_folder() / "FILESERV/NEVER.BAT",
                   "@ECHO OFF\r\nECHO started>C:\\STARTS.TXT\r\n:FOREVER\r\nGOTO FOREVER\r\n");
  site.queue("execute", {"NEVER.BAT"});
  site.queue("restart");
  test::Command running({test::built("skvr-workstation"), "run", site.workstation()});
  for (int tries = 0; !fs::exists(site.host_path(R"(C:\STARTS.TXT)")); ++tries) {
    ASSERT_LT(tries, 6000) << "the program did not start";
    std::this_thread::sleep_for(10ms);
  }
  const std::string at_work = R"(WS01     CMF00001  at work  execute NEVER
                            the agent took it up and has not ended it; should the workstation have stopped, its next run goes on with it
WS01     CMF00002  waiting  restart RESTART
)";
  EXPECT_EQ(site.ask("status").output, at_work);
  running.signal(SIGTERM);
  running.wait();
  EXPECT_EQ(site.ask("status").output, at_work);
}

}  // namespace
