// skvr-workstation: setting a workstation up, and starting its programs.
#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "launcher/run.h"
#include "machine/machine.h"
#include "pc/machine_ini.h"
#include "support/dos_programs.h"
#include "support/site.h"

namespace {

using test::Finished;
using test::Words;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
namespace fs = std::filesystem;

Finished workstation(Words words) {
  words.insert(words.begin(), test::built("skvr-workstation"));
  return test::Command(words).wait();
}

TEST(Init, MakesAWorkstationThatIsReadyToRun) {
  test::Site site;
  const test::TempFolder folder;
  const std::string server = "server1=" + site.hardware.servers["SERVER1"];
  test::write_file(folder / "C/AUTOEXEC.BAT", "ECHO mine\r\n");
  site.queue("restart");

  ASSERT_EQ(workstation({"init", folder.path(), "--name", "ws01", "--server", server}), 0);
  const Finished run = workstation({"run", folder.path()});
  EXPECT_EQ(run, 0);
  EXPECT_THAT(run.output, AllOf(HasSubstr("exit 212"), HasSubstr("exit 213"), HasSubstr("0224")));
  EXPECT_THAT(test::read_file(folder / "C/AUTOEXEC.BAT"), EndsWith("\r\nECHO mine\r\n"));

  const test::Tree before = test::snapshot(folder.path());
  EXPECT_EQ(workstation({"init", folder.path(), "--name", "WS02", "--server", server}), 2);
  EXPECT_EQ(test::snapshot(folder.path()), before);
}

// A command line as a user types it in `folder`, with the built programs on PATH.
Finished typed(const fs::path& folder, const std::string& line) {
  const std::string programs = fs::path(test::built("skvr-workstation")).parent_path();
  return test::Command(
             {"/bin/sh", "-c", R"(cd "$0" && PATH="$1:$PATH" && )" + line, folder, programs})
      .wait();
}

TEST(Init, NamesTheNextCommandSoThatItCanBePasted) {
  const test::TempFolder folder;
  for (const std::string typed_folder : {"'my ws'", R"("it's \$HOME")", "-- -ws", "ws"}) {
    const Finished init = typed(
        folder.path(), "skvr-workstation init --name WS01 --server S=127.0.0.1:1 " + typed_folder);
    ASSERT_EQ(init, 0);
    const std::string hint = "Start it with: ";
    const std::size_t start = init.output.find(hint) + hint.size();
    const std::string next = init.output.substr(start, init.output.find('\n', start) - start);

    const Finished run = typed(folder.path(), next);
    EXPECT_EQ(run, 0) << next;
    EXPECT_THAT(run.output, HasSubstr("could not be reached")) << next;
  }
}

TEST(Init, RefusesWhatTheAgentCouldNotUse) {
  const test::TempFolder folder;
  const std::pair<std::string, std::string> cases[] = {
      {"NINECHARS", "S=127.0.0.1:1"}, {"A B", "S=127.0.0.1:1"},   {"premium", "S=127.0.0.1:1"},
      {"WS01", "=127.0.0.1:1"},       {"WS01", "S=host:port"},    {"WS01", "127.0.0.1:1"},
      {"WS01", "S=127.0.0.1:+1"},     {"WS01", "S=127.0.0.1:1 "}, {"WS01", "S=127.0.0.010:1"},
      {"WS01", "S=127.0.0.1 x:1"},    {"WS01", "S=127.1:1"},      {"WS01", "S=127.0.0.1:65536"}};
  for (const auto& [name, server] : cases) {
    EXPECT_EQ(workstation({"init", folder.path(), "--name", name, "--server", server}), 2);
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(Init, AServersNameMayLookLikeAComment) {
  const test::TempFolder folder;
  ASSERT_EQ(workstation({"init", folder.path(), "--name", "WS01", "--server", "#1=host:1"}), 0);
  EXPECT_EQ(pc::read_machine_ini(folder.path()).servers["#1"], "host:1");
}

TEST(CommandLine, AMistakeIsAnsweredWithTheUsage) {
  for (const char* program : {"skvr-workstation", "skvr-server"}) {
    const Finished mistyped = test::Command({test::built(program), "serf"}).wait();
    EXPECT_EQ(mistyped, 2);
    EXPECT_THAT(mistyped.output, AllOf(HasSubstr("no command serf"), HasSubstr("Subcommands:")));
  }
  EXPECT_THAT(workstation({"init", "ws"}).output, HasSubstr("SERVER1=127.0.0.1:1139"));
}

TEST(MachineIni, AMistakeIsNamedWithItsLine) {
  const test::TempFolder folder;
  EXPECT_THAT(workstation({"run", folder.path()}).output, HasSubstr("skvr-workstation init"));

  fs::create_directory(folder / "C");
  // clang-format off
  const std::pair<std::string, std::string> cases[] = {
      {"[machine]\ndos_version = 6",         "line 2: expected a version"},
      {"[machine]\n\ncountry = 81x",         "line 3: expected a country code"},
      {"[machine]\ncolour = beige",          "line 2: expected dos_version"},
      {"[drive C]\nkind = tape",             "line 2: expected fixed"},
      {"[drive C]\nsize = -1",               "line 2: expected a number"},
      {"[printer]\nkind = fixed",            "line 2: expected a setting under"},
      {"[machine]\nwords",                   "line 2: expected [section] or key = value"},
      {"[machine]\nwords\ncountry = x",      "line 2: expected [section] or key = value"},
      {"[netbios]\nSERVER1 = 1139",          "line 2: expected an address"},
      {"[drive D]\nkind = fixed",            "drive D, whose folder is missing"},
      {"[machine]\nboot_drive = E",          "boot_drive must be"},
  };
  // clang-format on
  for (const auto& [text, complaint] : cases) {
    test::write_file(folder / "machine.ini", text);
    const Finished run = workstation({"run", folder.path()});
    EXPECT_EQ(run, 2);
    EXPECT_THAT(run.output, HasSubstr(complaint));
  }
}

TEST(MachineIni, TheServersDirectoriesNeedFourLettersFromD) {
  test::Site site;
  site.write(R"(C:\SETUP.BAT)", "@ECHO set up\r\n");
  site.pack("APP.PKG", {{"README.TXT", "new"}}, {R"(INSTALL.PROGRAM=C:\SETUP.BAT)"});
  site.hardware.last_drive = 'G';
  const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const Finished installed = site.run();
  EXPECT_EQ(installed, 0);
  EXPECT_THAT(installed.output, HasSubstr("handed over to the runner"));
  EXPECT_FALSE(site.ended(id).header.state.failed);

  site.write(R"(C:\SAY.BAT)", "@ECHO said\r\n");
  for (const char letter : {'F', 'C', 'B'}) {
    site.hardware.last_drive = letter;
    const std::string complaint = std::string("last_drive is ") + letter + ", and must be G";
    const Finished run = site.run();
    EXPECT_EQ(run, 2);
    EXPECT_THAT(run.output, HasSubstr(complaint));
    EXPECT_THAT(site.exec(R"(C:\SKVR\BIN\INSAGENT.EXE)").output, HasSubstr(complaint));
    EXPECT_EQ(site.exec(R"(C:\SAY.BAT)"), 0) << "a program of its own runs all the same";
  }
}

TEST(Exec, RunsOneProgramAndEndsWithItsCode) {
  test::Site site;
  site.write(R"(C:\EXITWITH.COM)", test::dos_program("EXITWITH.COM"));
  site.write(R"(C:\SAY.BAT)", "@ECHO OFF\r\nECHO %1 %2\r\nEXITWITH 9\r\n");

  EXPECT_EQ(site.exec(R"(C:\EXITWITH.COM)", {"214"}), 214);
  const Finished batch = site.exec(R"(c:\say.bat)", {"--help", "/b"});
  EXPECT_EQ(batch, 9);
  EXPECT_THAT(batch.output, HasSubstr("--help /b"));
  EXPECT_EQ(site.exec(R"(C:\MISSING.EXE)"), 127);
  EXPECT_EQ(site.exec(R"(C:\EXITWITH.COM)", {"0", std::string(130, 'x')}), 127);
  EXPECT_EQ(site.exec("INSAGENT.EXE"), 2);
}

TEST(Exec, TheMasterEnvironmentLastsUntilTheMachineStartsAgain) {
  test::Site site;
  const std::string autoexec = R"(C:\AUTOEXEC.BAT)";
  site.write(R"(C:\SHOW.BAT)", "@ECHO [%EXTERNAL_INSTALL_STATE% %WORD%]\r\n");
  // JMP FFFF:0000
  site.write(R"(C:\REBOOT.COM)", test::from_hex("EA 00 00 FF FF"));
  test::write_file(site.server_folder() / "FILESERV/JOB.BAT", "@ECHO ran\r\n");
  const auto set_word = [&](const std::string& word) {
    site.write(autoexec, site.read(autoexec) + "@set word=%WORD%" + word + "\r\n");
  };
  const auto shown = [&] { return site.exec(R"(C:\SHOW.BAT)").output; };

  set_word("a");
  site.queue("execute", {"JOB.BAT"});
  EXPECT_EQ(site.exec(R"(C:\SKVR\BIN\EXEAGENT.EXE)"), 1);
  set_word("b");
  site.exec(R"(C:\SKVR\BIN\EXTRUN.EXE)");
  EXPECT_THAT(shown(), HasSubstr("[5 a]"));

  EXPECT_THAT(site.exec(R"(C:\REBOOT.COM)").output, HasSubstr("restarted"));
  EXPECT_THAT(shown(), HasSubstr("[0 ab]"));
  set_word("c");
  EXPECT_EQ(site.run(), 0);
  EXPECT_THAT(shown(), HasSubstr("[0 abc]"));
}

TEST(Run, SaysThatTheServerIsOutOfReach) {
  test::Site site;
  site.stop_server();
  site.hardware.servers["SERVER1"] = "127.0.0.1:1";
  const Finished run = site.run();
  EXPECT_EQ(run, 0);
  EXPECT_THAT(run.output, AllOf(HasSubstr("could not be reached"), HasSubstr("127.0.0.1:1")));
}

TEST(Run, SaysThatAServerDirectoryWasRefused) {
  test::Site site;
  site.pack("APP.PKG", {{"README.TXT", "new"}});
  site.queue("install", {"APP.PKG", R"(C:\APP)"});
  fs::remove_all(site.server_folder() / "FILESERV");
  const Finished run = site.run();
  EXPECT_THAT(run.output, HasSubstr("QXL0264"));
  EXPECT_THAT(run.output, Not(HasSubstr("could not be reached")));
  EXPECT_THAT(run.output,
              HasSubstr("exit 214: a server directory could not be attached, so a request waits"));
}

TEST(Run, FollowsTheLogWhereTheAgentKeepsIt) {
  test::Site site;
  site.pack("APP.PKG", {{"README.TXT", "new"}});
  fs::create_directory(site.host_path(R"(C:\LOGS)"));
  // A path that the agent refuses leaves its log where it was.
  for (const std::string log : {R"(C:\LOGS\M.DAT)", R"(C:\MISSING\M.DAT)"}) {
    site.write(R"(C:\SKVR\QORSKVR2.INI)",
               "MessageLogFile = " + log +
                   "\r\nErrorLogFile = C:\\SKVR\\ERROR.DAT\r\nAttachTimeout = -1\r\n");
    site.queue("install", {"APP.PKG", R"(C:\APP)"});
    EXPECT_THAT(site.run().output, HasSubstr("QXL0221")) << log;
  }
}

TEST(Run, GivesTheAdviceThatFitsTheEnding) {
  const auto failing_program = [](test::Site& site) {
    site.pack("APP.PKG", {{"README.TXT", "new"}}, {R"(INSTALL.PROGRAM=C:\MISSING.EXE)"});
    site.queue("install", {"APP.PKG", R"(C:\APP)"});
  };
  const auto unreadable_request = [](test::Site& site) {
    site.pack("APP.PKG", {{"README.TXT", "new"}});
    const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
    fs::resize_file(site.requests() / (id + ".CLI"), 100);
  };
  const auto no_loader_line = [](test::Site& site) {
    site.write(R"(C:\AUTOEXEC.BAT)", "REM the agent's line is gone\r\n");
  };
  const struct {
    std::function<void(test::Site&)> set_up;
    std::string advice;
  } cases[] = {
      {failing_program, "a request failed: `skvr-server status` says why"},
      {unreadable_request, "a request failed: `skvr-server status` says why"},
      {no_loader_line, "the agent could not start: mend what the messages above say"},
  };
  for (const auto& c : cases) {
    test::Site site;
    c.set_up(site);
    const Finished run = site.run();
    EXPECT_EQ(run, 214);
    EXPECT_THAT(run.output, HasSubstr("exit 214: " + c.advice)) << "case " << &c - cases;
    EXPECT_THAT(run.output, Not(HasSubstr("run again later"))) << "case " << &c - cases;
  }
}

TEST(Run, StopsARequestThatWaitsOverAndOver) {
  test::Site site;
  site.write(R"(C:\EXITWITH.COM)", test::dos_program("EXITWITH.COM"));
  // The exit code of a lost server: the program is run again.
  site.pack("APP.PKG", {{"README.TXT", "new"}},
            {R"(INSTALL.PROGRAM=C:\EXITWITH.COM)", "INSTALL.PARMS=53"});
  const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
  const Finished run = site.run();
  EXPECT_EQ(run, 214);
  EXPECT_THAT(run.output, HasSubstr("Stopping: the request makes no progress. It waits"));
  EXPECT_EQ(site.stage(id), server::Stage::waiting);
}

TEST(Run, SaysThatARequestWaitsForAServerThatWasLost) {
  test::Site site;
  const fs::path folder = site.workstation();
  const auto lose_the_server = [&](const std::string&) {
    std::ofstream log(folder / "C/SKVR/MESSAGE.DAT", std::ios::app);
    for (const char* text : {"QXL0201W: The connection to the server was lost.",
                             "QXL0209W: The server does not answer."}) {
      log << text << "\r\n" << std::string(79, '-') << "\r\n";
    }
    log.close();
    pc::be_program([](pc::Pc&) { return 214; });
  };
  std::ostringstream out;
  EXPECT_EQ(launcher::run(folder, out, lose_the_server), 214);
  EXPECT_THAT(out.str(),
              HasSubstr("exit 214: the server could not be reached, so a request waits"));
}

// The launcher with programs that end as a script says: with an exit code, or in one of these ways.
enum Ending { kCrash = -1, kBreakKey = -2, kEarlyBreakKey = -3, kRestart = -4, kRecorded = -5 };

int end_as(int ending) {
  machine::Registers registers;
  if (ending == kCrash) std::raise(SIGKILL);
  if (ending == kRestart) machine::call(machine::far_ptr(0xFFFF, 0), registers);
  if (ending == kBreakKey) {
    std::raise(SIGINT);
    machine::idle();
    return 1;
  }
  return ending;
}

// Answers the status, and the first letter of each program that was started. The script repeats.
std::pair<int, std::string> run_script(const std::vector<int>& script) {
  test::Site site;
  site.stop_server();
  const fs::path folder = site.workstation();
  const auto become = [&](const std::string& path) {
    const int ending = script[test::read_file(folder / "started").size() % script.size()];
    const char letter = path.ends_with("EXTRUN.EXE") ? 'X' : path[path.rfind('\\') + 1];
    std::ofstream(folder / "started", std::ios::app) << letter;
    if (ending == kEarlyBreakKey) std::signal(SIGINT, SIG_DFL), std::raise(SIGINT);
    if (ending == kRecorded) pc::save_environment(folder, {"EXTERNAL_INSTALL_STATE=5"});
    pc::be_program([&](pc::Pc&) { return end_as(ending == kRecorded ? 0 : ending); });
  };
  std::ostringstream out;
  const int status = launcher::run(folder, out, become);
  return {status, test::read_file(folder / "started")};
}

TEST(Run, StartsWhatEachEndingAsksForAndNeverLoops) {
  // clang-format off
  const struct {
    std::vector<int> script;
    int status;
    std::string started;
  } cases[] = {
      {{211, 212, 210, 0},       0,   "IREI"},
      {{212, 1, kRecorded, 214}, 214, "IEXE"},
      {{212, 213, 0},            0,   "IEI"},
      {{212, 1, kRestart, 0},    0,   "IEXI"},
      {{kBreakKey},              1,   "I"},
      {{kEarlyBreakKey},         1,   "I"},
      {{1, kBreakKey},           1,   "IX"},
      {{kCrash},                 70,  "I"},
      {{1, kCrash},              70,  "IX"},
      {{99},                     70,  "I"},
      {{1, 10},                  214, "IX"},
      {{1, kRestart},            214, "IXIXIX"},
      {{213},                    214, std::string(64, 'I')},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(run_script(c.script), std::pair(c.status, c.started)) << "case " << &c - cases;
  }
}

TEST(Run, ABreakKeyReachesTheProgramAndTheMachineIsNotStartedTwice) {
  test::Site site;
  test::write_file(site.server_folder() / "FILESERV/WAIT.BAT",
                   "@ECHO OFF\r\nECHO waiting\r\n:AGAIN\r\nIF NOT EXIST C:\\GO GOTO AGAIN\r\n");
  const std::string id = site.queue("execute", {"WAIT.BAT"});
  test::Command run({test::built("skvr-workstation"), "run", site.workstation()});
  for (std::string line; line.find("waiting") == line.npos;) {
    ASSERT_NE(line = run.read_line(), "");
  }
  EXPECT_THAT(site.run().output, HasSubstr("running already"));

  run.signal(SIGINT);
  EXPECT_EQ(run.wait(), 1);
  EXPECT_EQ(site.stage(id), server::Stage::waiting);
  site.write(R"(C:\GO)", "");
  EXPECT_EQ(site.run(), 0);
  EXPECT_FALSE(site.ended(id).header.state.failed);
}

}  // namespace
