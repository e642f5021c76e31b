// Install programs, execute requests and restarts: real DOS programs, run through the launcher.
#include <gmock/gmock.h>

#include "support/dos_programs.h"
#include "support/site.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

constexpr int kDone = 0, kHandedOff = 1, kIncomplete = 214;
constexpr int kInstalled = 221, kExecuted = 223, kRestarted = 224;
constexpr int kInstallFailed = 225, kExecuteFailed = 227, kRestartFailed = 228;

const std::string kInsagent = R"(C:\SKVR\BIN\INSAGENT.EXE)";
const std::string kExeagent = R"(C:\SKVR\BIN\EXEAGENT.EXE)";
const std::string kRunner = R"(C:\SKVR\BIN\EXTRUN.EXE)";
const std::string kRestarts = "the workstation restarts";

// A site with the test programs in FILESERV and in both image directories.
class ProgramSite : public Site {
 public:
  ProgramSite() {
    for (const char* name : {"RECORD.COM", "RECORD.EXE", "EXITWITH.COM", "REPORT.COM"}) {
      offer(name, dos_program(name));
    }
    offer("RECORD.BAT", "@ECHO OFF\r\nC:\\TOOLS\\RECORD.COM %1 %2\r\n");
    offer("CRASH.COM", from_hex("0F FF"));
    write(R"(C:\TOOLS\RECORD.COM)", dos_program("RECORD.COM"));
    write(R"(C:\TOOLS\REPORT.COM)", dos_program("REPORT.COM"));
  }

  void offer(const std::string& name, const std::string& content) const {
    for (const char* directory : {"FILESERV", "IMAGEA", "IMAGEB"}) {
      write_file(server_folder() / directory / name, content);
    }
  }

  // Packs NAME.PKG, which holds APP.TXT and has these KEY=VALUE settings in its INSTALL section.
  void pack_change(const std::string& name, Words settings) {
    for (std::string& setting : settings) setting.insert(0, "INSTALL.");
    pack(name + ".PKG", {{"APP.TXT", "new"}, {"ADDED.TXT", "new"}}, settings);
  }
  std::string queue_install(const Words& settings) {
    pack_change("APP", settings);
    return queue("install", {"APP.PKG", R"(C:\APP)"});
  }

  std::string recorded() const { return read(R"(C:\RECORD.TXT)"); }
  bool has_hand_off() const { return fs::exists(host_path(R"(C:\SKVR\BIN\QXLEXTP)")); }

  // "done", or "failed" with the alert.
  std::string verdict(const std::string& id) const {
    const control::RequestHeader header = ended(id).header;
    if (!header.state.failed) return "done";
    return "failed " + std::to_string(header.alert.type) + '/' +
           std::to_string(header.alert.detail);
  }
};

std::string record_of(const std::string& tail, const std::string& directory) {
  return "TAIL= " + tail + "\r\nDIR=" + directory + "\r\nSKVRBASE=C:\\SKVR\r\n";
}

TEST(InstallPrograms, RunFromTheServersDriveWithParametersAndWorkingDirectory) {
  const struct {
    std::string program, work_dir, directory;
  } cases[] = {
      {R"(SA:\RECORD.COM)", "$(TARGETDIR)", R"(C:\APP)"},
      {R"($(SB)\RECORD.EXE)", R"(SA:\)", R"(X:\)"},
      {R"(sb:\record.bat)", R"(C:\TOOLS\)", R"(C:\TOOLS)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ProgramSite site;
    const std::string id = site.queue_install(
        {"PROGRAM=" + c.program, "PARMS=/q $(WORKSTATNAME)", "WORKINGDIR=" + c.work_dir});
    EXPECT_EQ(site.run(), kDone);
    EXPECT_EQ(site.recorded(), record_of("/Q WS01", c.directory));
    EXPECT_EQ(site.verdict(id), "done");
    EXPECT_THAT(site.messages(), ElementsAre(kInstalled));
    EXPECT_FALSE(site.has_hand_off());
  }
}

TEST(InstallPrograms, OneThatFailsIsRolledBack) {
  const struct {
    Words settings;
    std::vector<int> messages;
  } cases[] = {
      {{R"(PROGRAM=SA:\EXITWITH.COM)", "PARMS=1"}, {253}},
      {{R"(PROGRAM=SA:\REPORT.COM)", "PARMS=2052"}, {253, 1301}},
      {{R"(PROGRAM=SA:\REPORT.COM)", "PARMS=65280"}, {252}},
      {{R"(PROGRAM=SA:\CRASH.COM)"}, {253}},
      {{R"(PROGRAM=SA:\MISSING.EXE)"}, {240}},
      {{R"(PROGRAM=SA:\MISSING.BAT)"}, {240}},
      {{"PROGRAM=NOTONPTH.EXE"}, {260}},
      {{R"(PROGRAM=SA:\RECORD.PIF)"}, {249, 248}},
      {{R"(PROGRAM=SA:\RECORD.BAT)", "PARMS=" + std::string(120, 'X')}, {249, 253}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.settings.back());
    ProgramSite site;
    site.write(R"(C:\APP\APP.TXT)", "old");
    const Tree before = snapshot(site.host_path(R"(C:\APP)"));
    const std::string id = site.queue_install(c.settings);

    EXPECT_EQ(site.run(), kIncomplete);
    EXPECT_EQ(site.verdict(id), "failed 2127/0");
    EXPECT_EQ(site.ended(id).header.state.restored, control::Answer::yes);
    EXPECT_EQ(snapshot(site.host_path(R"(C:\APP)")), before);
    c.messages.push_back(kInstallFailed);
    EXPECT_THAT(site.messages(), ElementsAreArray(c.messages));
    EXPECT_FALSE(site.has_hand_off());
  }
}

TEST(InstallPrograms, TwoEntriesRunInOrderAndOneFinishesAfterTheRestartThatItAskedFor) {
  for (const bool phase_end : {false, true}) {
    ProgramSite site;
    site.offer("PHASES.BAT",
               "@ECHO OFF\r\n"
               "C:\\TOOLS\\RECORD.COM PHASE %REMOTE_INSTALL_STATE%\r\n"
               "IF %REMOTE_INSTALL_STATE%==00 C:\\TOOLS\\REPORT.COM 65281\r\n");
    site.pack_change("ONE", {R"(PROGRAM=SA:\PHASES.BAT)", phase_end ? "PHASEEND=YES" : "A=B"});
    site.pack_change("TWO", {R"(PROGRAM=SB:\RECORD.EXE)", "PARMS=TWO"});
    const std::string id = site.queue("install", {"ONE.PKG", R"(C:\ONE)", "TWO.PKG", R"(C:\TWO)"});

    const Finished run = site.run();
    EXPECT_EQ(run, kDone);
    EXPECT_THAT(run.output, HasSubstr(kRestarts));
    const std::string last_phase = record_of("PHASE 01", R"(C:\)");
    const std::string two = record_of("TWO", R"(C:\)");
    EXPECT_EQ(site.recorded(),
              record_of("PHASE 00", R"(C:\)") + (phase_end ? last_phase + two : two + last_phase));
    EXPECT_EQ(site.verdict(id), "done");
    EXPECT_THAT(site.ended(id).header.state.result_word, testing::Each(0));
  }
}

TEST(InstallPrograms, AFailureIsStillReportedAfterAPostponedRun) {
  ProgramSite site;
  const std::string id = site.queue_install({R"(PROGRAM=SA:\EXITWITH.COM)", "PARMS=1"});
  ASSERT_EQ(site.exec(kInsagent), kHandedOff);
  ASSERT_EQ(site.exec(kRunner), kDone);

  // The agent gets as far as its step, and is then refused an image directory.
  const fs::path image = site.server_folder() / "IMAGEB";
  fs::remove_all(image);
  write_file(image, "no directory");
  ASSERT_EQ(site.exec(kInsagent), kIncomplete);
  ASSERT_EQ(site.stage(id), server::Stage::waiting);
  fs::remove(image);
  fs::create_directory(image);

  EXPECT_EQ(site.exec(kInsagent), kIncomplete);
  EXPECT_EQ(site.verdict(id), "failed 2127/0");
}

TEST(InstallPrograms, APowerCutAroundTheRunnerCostsAtMostASecondRun) {
  for (const bool has_run : {false, true}) {
    ProgramSite site;
    const std::string id = site.queue_install({R"(PROGRAM=SA:\RECORD.COM)", "PARMS=X"});
    ASSERT_EQ(site.exec(kInsagent), kHandedOff);
    if (has_run) {
      ASSERT_EQ(site.exec(kRunner), kDone);
    }
    EXPECT_EQ(site.run(), kDone);
    const std::string once = record_of("X", R"(C:\)");
    EXPECT_EQ(site.recorded(), has_run ? once + once : once);
    EXPECT_EQ(site.verdict(id), "done");
  }
}

TEST(InstallPrograms, TheOutcomeOfAWithdrawnRequestIsNotTakenForTheNextOnes) {
  ProgramSite site;
  const std::string withdrawn = site.queue_install({R"(PROGRAM=SA:\RECORD.COM)"});
  ASSERT_EQ(site.exec(kInsagent), kHandedOff);
  ASSERT_EQ(site.exec(kRunner), kDone);
  site.queue("install", {"APP.PKG", R"(C:\APP)"});
  fs::remove(site.requests() / (withdrawn + ".CLI"));
  EXPECT_EQ(site.exec(kInsagent), kHandedOff);
}

TEST(ExecuteRequests, RunTheProgramAndKeepItsResult) {
  const struct {
    Words request;
    std::string recorded, verdict;
    u16 result;
  } cases[] = {
      {{"RECORD.COM", "/a", "b"}, record_of("/a b", R"(C:\)"), "done", 0},
      {{"RECORD.EXE", "/a"}, record_of("/a", R"(C:\)"), "done", 0},
      {{"--batch", "RECORD.EXE", "1", "2", "3"}, record_of("1 2", R"(C:\)"), "done", 0},
      {{"EXITWITH.COM", "3"}, "", "failed 2076/0", 3},
      {{"CRASH.COM"}, "", "failed 2076/0", 255},
      {{"--batch", "GONE.COM"}, "", "failed 2076/0", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ProgramSite site;
    // Here since the request was written.
    site.offer("GONE.BAT", "");
    const std::string id = site.queue("execute", c.request);
    fs::remove(site.server_folder() / "FILESERV/GONE.BAT");
    EXPECT_EQ(site.run(), kDone);
    EXPECT_EQ(site.recorded(), c.recorded);
    EXPECT_EQ(site.verdict(id), c.verdict);
    EXPECT_EQ(site.ended(id).program->result, c.result);
    EXPECT_EQ(site.messages().back(), c.result == 0 ? kExecuted : kExecuteFailed);
    EXPECT_FALSE(site.has_hand_off());
  }
}

TEST(ExecuteRequests, EachOfTwoAlikeRunsItsOwnProgram) {
  ProgramSite site;
  site.queue("execute", {"RECORD.COM", "X"});
  site.queue("execute", {"RECORD.COM", "X"});
  EXPECT_EQ(site.run(), kDone);
  EXPECT_EQ(site.recorded(), record_of("X", R"(C:\)") + record_of("X", R"(C:\)"));
  EXPECT_THAT(site.messages(), ElementsAre(kExecuted, kExecuted));
}

TEST(RestartRequests, EndOnlyAfterTheRestart) {
  Site site;
  const std::string id = site.queue("restart");
  EXPECT_EQ(site.exec(kExeagent), 213);
  EXPECT_EQ(site.stage(id), server::Stage::waiting);
  EXPECT_EQ(site.run(), kDone);
  EXPECT_FALSE(site.ended(id).header.state.failed);
  EXPECT_THAT(site.messages(), ElementsAre(kRestarted));
}

TEST(RestartRequests, ADisketteBlocksEveryRestart) {
  ProgramSite site;
  site.hardware.drives['A'].kind = pc::DriveConfig::Kind::diskette;
  const std::string restart = site.queue("restart");
  const std::string install = site.queue_install({R"(PROGRAM=SA:\REPORT.COM)", "PARMS=65024"});

  const Finished run = site.run();
  EXPECT_EQ(run, kIncomplete);
  EXPECT_THAT(run.output, Not(HasSubstr(kRestarts)));
  EXPECT_EQ(site.verdict(restart), "failed 2169/0");
  EXPECT_EQ(site.verdict(install), "failed 2127/0");
  EXPECT_THAT(site.messages(), ElementsAre(148, kRestartFailed, 148, kInstallFailed));
}

}  // namespace
