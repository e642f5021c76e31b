// skvr-workstation: setting a workstation up, and starting its programs.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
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
      {"WS01", "S=127.0.0.1 x:1"},    {"WS01", "S=127.1:1"},      {"WS01", "S=127.0.0.1:65536"},
      {"WS01", "S=127.0.0.1:0"},      {"WS01", "S=[::1]:1139"},   {"WS01", "S=-host:1"}};
  for (const auto& [name, server] : cases) {
    const Finished init = workstation({"init", folder.path(), "--name", name, "--server", server});
    EXPECT_EQ(init, 2) << name << ' ' << server;
    EXPECT_EQ(std::ranges::count(init.output, '\n'), 1) << "the line alone:\n" << init.output;
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_THAT(workstation({"init", "", "--name", "WS01", "--server", "S=host:1"}).output,
              HasSubstr("DIR: is empty"));
}

TEST(Init, RefusesAFolderInsideAWorkstationsAndRunDoesToo) {
  const test::TempFolder folder;
  const Words server{"--name", "WS01", "--server", "S=host:1"};
  const auto with = [](Words words, const Words& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  ASSERT_EQ(workstation(with({"init", folder / "outer"}, server)), 0);
  const test::Tree before = test::snapshot(folder.path());
  const std::string inside = "lies inside the workstation's folder " + (folder / "outer").string();
  for (const fs::path& inner : {folder / "outer/C/X", folder / "outer/elsewhere"}) {
    const Finished init = workstation(with({"init", inner}, server));
    EXPECT_EQ(init, 2);
    EXPECT_THAT(init.output, HasSubstr(inside)) << inner;
  }
  EXPECT_EQ(test::snapshot(folder.path()), before);

  // Made by hand, as by copying a workstation into another's drive.
  fs::copy(folder / "outer", folder / "inner", fs::copy_options::recursive);
  fs::rename(folder / "inner", folder / "outer/C/INNER");
  const Finished run = workstation({"run", folder / "outer/C/INNER"});
  EXPECT_EQ(run, 2);
  EXPECT_THAT(run.output, HasSubstr(inside));
}

TEST(Init, RefusesAServersFolderAndWhatLiesInIt) {
  test::Site site;
  const fs::path served = site.server_folder();
  const test::TempFolder folder;
  for (const char* part : {"FILESERV", "REQREPLY"}) fs::create_directories(folder / "idle" / part);
  const auto refused = [&](const fs::path& given, const fs::path& server) {
    const test::Tree before = test::snapshot(server);
    const Finished init = workstation({"init", given, "--name", "WS02", "--server", "S=host:1"});
    EXPECT_EQ(init, 2);
    EXPECT_THAT(init.output, HasSubstr(server.string() + " is a server's folder")) << given;
    EXPECT_TRUE(test::snapshot(server) == before) << given;
  };
  refused(served, served);
  refused(served / "REQREPLY" / "WS02", served);
  refused(served / "FILESERV" / "new" / "ws", served);
  refused(folder / "idle", folder / "idle");
  // A FILESERV folder alone makes no server.
  fs::create_directories(folder / "half" / "FILESERV");
  EXPECT_EQ(workstation({"init", folder / "half" / "ws", "--name", "WS02", "--server", "S=host:1"}),
            0);
  // What makes it one while it is served is the server's hold on it.
  fs::remove_all(served / "FILESERV");
  fs::remove_all(served / "REQREPLY");
  refused(served, served);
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

TEST(CommandLine, AWrongValueIsAnsweredWithItsLineAlone) {
  const test::TempFolder folder;
  const std::pair<Words, std::string> cases[] = {
      {{"skvr-server", "restart", folder.path(), "WS01", "--name", "BAD NAME"}, "has a blank"},
      {{"skvr-server", "install", folder.path(), "WS01", "--backup", "all"}, "not in"},
      {{"skvr-server", "serve", folder / "srv", "--name", "S", "--country", "999"}, "no tables"},
      {{"skvr-server", "serve", folder / "srv", "--name", "S", "--disk-size", "64KM"}, "no size"},
      {{"skvr-workstation", "init", "ws", "--name", "A B", "--server", "S=h:1"}, "no network name"},
  };
  for (const auto& [words, complaint] : cases) {
    Words command = words;
    command[0] = test::built(command[0]);
    const Finished refused = test::Command(command).wait();
    EXPECT_EQ(refused, 2);
    EXPECT_THAT(refused.output, HasSubstr(complaint));
    EXPECT_EQ(std::ranges::count(refused.output, '\n'), 1) << refused.output;
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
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
      {"[machine]\ncountry = 999",           "country is 999, for which DOS here has no tables"},
      {"[netbios]\nS1 = 127.0.0.1:0",         "S1 is at 127.0.0.1:0, which no workstation can"},
      {"[netbios]\nS1 = [::1]:1139",          "S1 is at [::1]:1139, which no workstation can"},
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
  // DOS would load any file, and run a text as code.
  for (const char* file : {R"(C:\SKVR\QORSKVR2.INI)", R"(C:\EXITWITH)", R"(C:\.COM)"}) {
    const Finished refused = site.exec(file);
    EXPECT_EQ(refused, 2);
    EXPECT_THAT(refused.output, HasSubstr("is no program: name a .COM, .EXE or .BAT")) << file;
  }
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
  set_word("c%%%1");  // as the command interpreter expands it
  EXPECT_EQ(site.run(), 0);
  EXPECT_THAT(shown(), HasSubstr("[0 abc%]"));
}

TEST(Run, SaysThatTheServerIsOutOfReach) {
  test::Site site;
  site.stop_server();
  site.hardware.servers["SERVER1"] = "127.0.0.1:1";
  const Finished run = site.run();
  EXPECT_EQ(run, 0);
  EXPECT_THAT(run.output, AllOf(HasSubstr("could not be reached"), HasSubstr("127.0.0.1:1")));
}

// An execute request whose program waits until the workstation has C:\GO, with the server's drive
// attached: it is read from there.
std::string queue_waiting_program(const test::Site& site) {
  test::write_file(site.server_folder() / "FILESERV/WAIT.BAT",
                   "@ECHO OFF\r\nECHO waiting\r\n:AGAIN\r\nIF NOT EXIST C:\\GO GOTO AGAIN\r\n");
  return site.queue("execute", {"WAIT.BAT"});
}

void read_until_waiting(test::Command& run) {
  for (std::string line; line.find("waiting") == line.npos;) {
    ASSERT_NE(line = run.read_line(), "");
  }
}

TEST(Run, SaysThatTheServerRefusedTheName) {
  test::Site site;
  const std::string address = site.hardware.servers["SERVER1"];
  const test::TempFolder folder;
  ASSERT_EQ(workstation({"init", folder.path(), "--name", "WS01", "--server", "SERVR1=" + address}),
            0);
  const Finished run = workstation({"run", folder.path()});
  EXPECT_EQ(run, 0);
  EXPECT_THAT(run.output, HasSubstr("exit 0: the server at " + address +
                                    " refused the name SERVR1: it serves under another"));
  EXPECT_THAT(run.output, Not(HasSubstr("could not be reached")));
}

// Two folders set up under one name, as by copying one.
TEST(Run, AWorkstationWhoseNameIsInSessionIsTurnedAway) {
  test::Site site;
  test::Site twin(site, "WS01");
  const std::string id = queue_waiting_program(site);
  test::Command first({test::built("skvr-workstation"), "run", site.workstation()});
  read_until_waiting(first);

  // Were it let in, it would take the request up as well, and its program would not wait.
  twin.write(R"(C:\GO)", "");
  // It has nothing to lose, but for its log.
  const auto drive = [&] {
    test::Tree files = test::snapshot(twin.host_path(R"(C:\)"));
    files.erase("SKVR/MESSAGE.DAT");
    return files;
  };
  const test::Tree before = drive();
  const Finished turned_away = twin.run();
  EXPECT_EQ(turned_away, 0);
  // Let in, it would have taken the request from under the first one.
  ASSERT_THAT(turned_away.output,
              HasSubstr("exit 0: the server at " + site.hardware.servers["SERVER1"] +
                        " refused the call of WS01: a workstation of that name is in session"));
  EXPECT_EQ(drive(), before);

  site.write(R"(C:\GO)", "");
  EXPECT_EQ(first.wait(), 0);
  EXPECT_FALSE(site.ended(id).header.state.failed);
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

// The launcher, run in this process, starting each program from the build.
Finished run_deleting_the_hand_off(test::Site& site) {
  const fs::path workstation = site.workstation();
  const fs::path record = site.host_path(R"(C:\SKVR\BIN\QXLEXTP)");
  const auto become = [&](const std::string& dos_path) {
    if (dos_path.ends_with("EXTRUN.EXE")) fs::remove(record);
    std::string name = dos_path.substr(dos_path.rfind('\\') + 1);
    name = fs::path(name).stem().string();
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string program = test::built(name);
    execl(program.c_str(), program.c_str(), nullptr);
  };
  std::ostringstream out;
  const int status = launcher::run(workstation, out, become);
  return {status, out.str()};
}

// Each way in which a run ends with 214, against what `status` and the next run then show.
TEST(Run, GivesTheAdviceThatFitsTheEnding) {
  const auto failing_program = [](test::Site& site) {
    site.pack("APP.PKG", {{"README.TXT", "new"}}, {R"(INSTALL.PROGRAM=C:\MISSING.EXE)"});
    const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
    site.queue("restart");
    return id;
  };
  const auto unreadable_request = [](test::Site& site) {
    site.pack("APP.PKG", {{"README.TXT", "new"}});
    const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
    fs::resize_file(site.requests() / (id + ".CLI"), 100);
    return id;
  };
  // The backup fails, and so does the write of the request's state.
  const auto full_server = [](test::Site& site) {
    std::string incompressible(300'000, '\0');
    std::ranges::generate(incompressible, std::mt19937());
    site.write(R"(C:\APP\APP.EXE)", incompressible);
    site.start_server({"--disk-size", "12000"});
    site.pack("APP.PKG", {{"APP.EXE", "new"}});
    return site.queue("install", {"APP.PKG", R"(C:\APP)"});
  };
  const auto no_checkpoint = [](test::Site& site) {
    const std::string id = site.queue("restart");
    fs::create_directory(site.requests() / "QORSKVR2.CCK");
    return id;
  };
  const auto no_loader_line = [](test::Site& site) {
    site.write(R"(C:\AUTOEXEC.BAT)", "REM the agent's line is gone\r\n");
    return site.queue("restart");
  };
  const auto no_file_server = [](test::Site& site) {
    site.pack("APP.PKG", {{"README.TXT", "new"}});
    const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
    fs::rename(site.server_folder() / "FILESERV", site.server_folder() / "ELSEWHERE");
    return id;
  };
  const auto file_server_back = [](test::Site& site) {
    fs::rename(site.server_folder() / "ELSEWHERE", site.server_folder() / "FILESERV");
  };
  const auto restarting_program = [](test::Site& site) {
    // JMP FFFF:0000
    site.write(R"(C:\REBOOT.COM)", test::from_hex("EA 00 00 FF FF"));
    site.pack("APP.PKG", {{"README.TXT", "new"}}, {R"(INSTALL.PROGRAM=C:\REBOOT.COM)"});
    return site.queue("install", {"APP.PKG", R"(C:\APP)"});
  };
  const auto program = [](test::Site& site) {
    site.write(R"(C:\SETUP.BAT)", "@ECHO set up\r\n");
    site.pack("APP.PKG", {{"README.TXT", "new"}}, {R"(INSTALL.PROGRAM=C:\SETUP.BAT)"});
    return site.queue("install", {"APP.PKG", R"(C:\APP)"});
  };
  const auto run = [](test::Site& site) { return site.run(); };
  const auto nothing = [](test::Site&) {};

  const std::string gave_up =
      "the agent stopped at a failure: a request that it gave up, if any, is ERR in "
      "`skvr-server status`, and the others wait for the next run";
  const std::string nothing_left = "exit 0: nothing is left to do";
  const struct {
    std::function<std::string(test::Site&)> set_up;
    std::function<Finished(test::Site&)> first_run;
    std::string advice;
    std::function<void(test::Site&)> mend;
    std::string verdict;  // as `status` gives it then
    std::string next;     // of the next run
  } cases[] = {
      {failing_program, run,
       "a request failed: `skvr-server status` says why, and the requests behind it that wait are "
       "taken up by the next run",
       nothing, "failed", "QXL0224"},
      {unreadable_request, run, gave_up, nothing, "ERR", nothing_left},
      {full_server, run, gave_up, nothing, "ERR", nothing_left},
      {no_checkpoint, run, gave_up, nothing, "waiting", "exit 214: " + gave_up},
      {no_loader_line, run, "the agent could not start: mend what the messages above say", nothing,
       "waiting", "exit 214: the agent could not start"},
      {no_file_server, run, "a server directory could not be attached, so a request waits",
       file_server_back, "at work", "QXL0221"},
      {restarting_program, run,
       "the program restarts the workstation every time: its request stays at work, as "
       "`skvr-server status` shows",
       nothing, "at work", "the program restarts the workstation"},
      {program, run_deleting_the_hand_off,
       "the runner found no hand-off under C:\\SKVR: the request stays at work, as "
       "`skvr-server status` shows",
       nothing, "at work", "QXL0221"},
  };
  for (const auto& c : cases) {
    test::Site site;
    const std::string id = c.set_up(site);
    const Finished first = c.first_run(site);
    EXPECT_EQ(first, 214) << "case " << &c - cases;
    EXPECT_THAT(first.output, HasSubstr(c.advice)) << "case " << &c - cases;
    EXPECT_THAT(first.output, Not(HasSubstr("run again later"))) << "case " << &c - cases;
    c.mend(site);
    EXPECT_THAT(site.ask("status").output, HasSubstr(id + "  " + c.verdict))
        << "case " << &c - cases;
    EXPECT_THAT(site.run().output, HasSubstr(c.next)) << "case " << &c - cases;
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
  EXPECT_THAT(run.output, HasSubstr("Stopping: the request makes no progress. It stays at work"));
  EXPECT_EQ(site.stage(id), server::Stage::waiting);
  EXPECT_THAT(site.run().output, HasSubstr("Stopping: the request makes no progress"));
}

// Where a real run can hardly be made to end so: the agent ends with 214 after logging these.
TEST(Run, GoesByWhatTheAgentLoggedLast) {
  const std::string lost = "QXL0201W: The connection to the server was lost.";
  const std::string denied = "QXL0210W: The server denied access, or did not answer in time.";
  const std::string requester = "QXL0241E: The network requester has failed.";
  const struct {
    std::vector<std::string> logged;
    std::string advice;
  } cases[] = {
      {{lost, "QXL0209W: The server does not answer."},
       "exit 214: the server could not be reached, so a request waits"},
      {{lost, "QXL0221N: The install request APP succeeded."},
       "exit 214: the requests that it took up have ended"},
      {{lost}, "exit 214: a request has to wait; run again later\n"},
      {{denied}, "exit 214: a request has to wait; run again later\n"},
      // On a cut line, the postponement's attach once more, or the next request's, fails so.
      {{lost, requester}, "exit 214: the server could not be reached, so a request waits"},
      {{"QXL0184E: A file could not be read.", denied, requester},
       "exit 214: the server could not be reached, so a request waits"},
      {{"QXL0221N: The install request APP succeeded.", requester},
       "exit 214: the requests that it took up have ended"},
      {{requester},
       "exit 214: the agent stopped at a failure: a request that it gave up, if any, is ERR in "
       "`skvr-server status`, and the others wait for the next run; see the messages above\n"},
      {{},
       "exit 214: the agent stopped at a failure: a request that it gave up, if any, is ERR in "
       "`skvr-server status`, and the others wait for the next run\n"},
  };
  for (const auto& c : cases) {
    test::Site site;
    const fs::path folder = site.workstation();
    const auto log_and_end = [&](const std::string&) {
      std::ofstream log(folder / "C/SKVR/MESSAGE.DAT", std::ios::app);
      for (const std::string& text : c.logged)
        log << text << "\r\n" << std::string(79, '-') << "\r\n";
      log.close();
      pc::be_program([](pc::Pc&) { return 214; });
    };
    std::ostringstream out;
    EXPECT_EQ(launcher::run(folder, out, log_and_end), 214);
    EXPECT_THAT(out.str(), HasSubstr(c.advice)) << "case " << &c - cases;
  }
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
  const std::string id = queue_waiting_program(site);
  test::Command run({test::built("skvr-workstation"), "run", site.workstation()});
  read_until_waiting(run);
  EXPECT_THAT(site.run().output, HasSubstr("running already"));

  run.signal(SIGINT);
  EXPECT_EQ(run.wait(), 1);
  EXPECT_EQ(site.stage(id), server::Stage::waiting);
  site.write(R"(C:\GO)", "");
  EXPECT_EQ(site.run(), 0);
  EXPECT_FALSE(site.ended(id).header.state.failed);
}

}  // namespace
