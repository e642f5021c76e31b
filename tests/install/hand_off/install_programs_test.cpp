#include "install/hand_off/handing_agent.h"

namespace {

using namespace test;
using install::ExtOutcome;
using testing::HasSubstr;

const std::string kState = "EXTERNAL_INSTALL_STATE";
const std::string kPhase = "REMOTE_INSTALL_STATE";
const std::string kSetup = R"(PROGRAM=C:\SETUP.EXE)";

std::string field(std::string text, std::size_t width) { return text.resize(width), text; }

TEST(InstallProgram, IsHandedOverInARecordAndItsOutcomeIsTakenOnce) {
  HandingAgent agent;
  agent.environment.insert(agent.environment.begin(), "OLD_" + kPhase + "=77");
  agent.add_program({});
  agent.add_program(
      {R"(PROGRAM=sa:\setup.exe)", "PARMS=/n:$(WorkstatName) $(SB)", R"(WORKINGDIR=$(TARGETDIR)\)"},
      0xFF0A);

  ASSERT_EQ(agent.install(), "exit 1");
  EXPECT_EQ(agent.read(agent.kRecordFile), from_hex("00 00 02 00") + field(R"(X:\SETUP.EXE)", 128) +
                                               field("/N:WS01 W:", 128) + field(R"(C:\SKVR)", 128) +
                                               "Z:Y:X:W:" + field("SERVER1", 9) + field("WS01", 9) +
                                               std::string(12, '\0'));
  EXPECT_EQ(agent.variable(kPhase), "0A");
  EXPECT_EQ(agent.variable("OLD_" + kPhase), "77");

  agent.runner_leaves(exits(0));
  EXPECT_EQ(agent.install(), "(0,0)");
  EXPECT_EQ(agent.reported(), "");
  EXPECT_EQ(agent.stored.result_word[1], 0);
  EXPECT_TRUE(agent.stored.program_ran[1]);
  EXPECT_FALSE(agent.stored.program_ran[0]);
  EXPECT_EQ(agent.variable(kState), "0");
  EXPECT_FALSE(agent.exists(agent.kRecordFile));
}

TEST(InstallProgram, TheStateIsReadAsANumber) {
  for (const auto& [state, step] : {std::pair{" 5", "(0,0)"}, {"+5x", "(0,0)"}, {"-0", "exit 1"}}) {
    SCOPED_TRACE(state);
    HandingAgent agent;
    agent.add_program({kSetup});
    ASSERT_EQ(agent.install(), "exit 1");
    agent.runner_leaves(exits(0));
    agent.set_variable(kState, state);
    EXPECT_EQ(agent.install(), step);
  }
}

TEST(InstallProgram, EachOutcomeIsAnsweredAndReported) {
  const struct {
    ExtOutcome outcome;
    std::string step, reported;
    std::string logged{};
  } cases[] = {
      {exits(1), "(8,0)", "253, alert 2104/0 APP1", R"(C:\SETUP.EXE failed with the code 0001)"},
      {exits(127), "(8,0)", "240, alert 2123/0 APP1", R"(C:\SETUP.EXE of APP1)"},
      {exits(3), "(8,0)", "260, alert 2123/0 APP1"},
      {exits(4), "(20,0)", "237, record QXLCCCSP QXLCCCSP"},
      {exits(8), "(8,0)", "182, alert 2124/6 APP1"},
      {exits(11), "(20,0)", "237, record QXLCCCSP QXLCCCSP", "number is 11."},
      {exits(53), "(4,4)", "201"},
      {exits(65), "(4,4)", "210"},
      {exits(59), "(20,4)", "167"},
      {reports(18), "(0,0)", "197", "warning 0012"},
      {reports(0xFC00), "(0,0)", ""},
      {reports(0xFD00), "(0,0)", ""},
      {reports(0xFD01), "(8,0)", "253", "code fd01"},
      {reports(0xFBFF), "(8,0)", "253"},
      {reports(0x0808), "(8,0)", "253 1302, alert 2063/2435 APP1"},
      {reports(0x1208), "(8,0)", "253 1307, alert 2127/1"},
      {reports(0xFF00), "(8,0)", "252, alert 2202/0 APP1"},
      {reports(0xFF01), "exit 213", ""},
      {reports(0xFE00), "exit 213", ""},
      {runner_fails(8, 0, 209), "(8,0)", "209 253, alert 2104/0 APP1"},
      {runner_fails(8, 0, 257), "(8,0)",
       "257, alert 2104/0 APP1, record QXLCCCSP QXLCMEXE WORKDIR"},
      {runner_fails(8, 10, 249), "(8,0)", "249, alert 2123/0 APP1", R"("C:\SETUP.EXE" cannot)"},
      {runner_fails(8, 28, 249), "(8,0)", "249 248, alert 2104/0 APP1"},
      {runner_fails(8, 24, 260), "(8,0)", "260, alert 2123/0 APP1"},
      {runner_fails(20, 0, 261), "(20,0)",
       "261 211, record QXLCCCSP QXLCMEXE QXLCMCSR, record QXLCCPEI QXLCCCSP INVOKE_PROGRAM",
       "WS01 is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    HandingAgent agent;
    agent.add_program({kSetup});
    ASSERT_EQ(agent.install(), "exit 1");
    agent.runner_leaves(c.outcome);
    EXPECT_EQ(agent.install(), c.step);
    EXPECT_EQ(agent.reported(), c.reported);
    EXPECT_THAT(agent.read(agent.kMessageLog), HasSubstr(c.logged));
    EXPECT_FALSE(agent.exists(agent.kRecordFile));
  }
}

TEST(InstallProgram, ARefusedNameIsShownAlsoWhenItIsEmpty) {
  for (const std::string name : {"", "   "}) {
    SCOPED_TRACE('"' + name + '"');
    HandingAgent agent;
    // Packing refuses such a value, but not one that a reference brings.
    agent.add_program({"PROGRAM=$(NAME)", "NAME=" + name});
    ASSERT_EQ(agent.install(), "exit 1");
    agent.runner_leaves(runner_fails(8, 10, 249));
    EXPECT_EQ(agent.install(), "(8,0)");
    EXPECT_EQ(agent.reported(), "249, alert 2123/0 APP1");
    EXPECT_THAT(agent.read(agent.kMessageLog),
                HasSubstr(R"(The install program "" cannot be run.)"));
  }
}

TEST(InstallProgram, WhatCannotRunAsItIsWrittenIsNotHandedOver) {
  const std::string too_long(128, 'X');
  const struct {
    Settings settings;
    std::string message, logged;
  } cases[] = {
      {{"PARMS=/Q"}, "251", R"(PROGRAM is missing from section INSTALL of Y:\APP1.PKG)"},
      {{kSetup, "PARMS=$(NOWHERE)"}, "254", "key PARMS"},
      {{kSetup, "WORKINGDIR=$(WORKINGDIR)"}, "256", "key WORKINGDIR"},
      {{"PROGRAM=" + too_long}, "255", "key PROGRAM"},
      {{kSetup, "PARMS=" + too_long}, "255", "key PARMS"},
      {{kSetup, "WORKINGDIR=" + too_long}, "255", "key WORKINGDIR"},
      {{kSetup, R"(WORKINGDIR=SA:\NOWHERE)"}, "257", "section INSTALL of APP1"},
      {{kSetup, "WORKINGDIR=C:SKVR"}, "258", "section INSTALL of APP1"},
      {{kSetup, R"(WORKINGDIR=C:\MUCHTOOLONG)"}, "161", "on drive C."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    HandingAgent agent;
    agent.add_program(c.settings);
    EXPECT_EQ(agent.install(), "(8,0)");
    EXPECT_EQ(agent.reported(), c.message + ", alert 2202/0 APP1");
    EXPECT_THAT(agent.read(agent.kMessageLog), HasSubstr(c.logged));
  }
}

TEST(InstallProgram, WhatStandsInTheWayOfAHandOffIsReported) {
  const auto package = [](HandingAgent& agent) { return agent.server.path("FILESERV/APP1.PKG"); };
  const struct {
    std::function<void(HandingAgent&)> before, prepare;
    std::string step, reported;
  } cases[] = {
      // clang-format off
      {{}, [&](auto& a) { fs::remove(package(a)); },              "(8,0)",  "266, alert 2202/1 APP1"},
      {{}, [&](auto& a) { write_file(package(a), "a text"); },    "(8,0)",  "95, alert 2202/0 APP1"},
      {[](auto& a) { a.set_variable(kState, {}); }, {},           "(20,0)", "211, record QXLCCPEI QXLCCCSE SET_REMOTE_STATE"},
      {[](auto& a) { a.set_variable(kPhase, "0"); }, {},          "(20,0)", "211, record QXLCCPEI QXLCCCSE SET_REMOTE_STATE"},
      {[](auto& a) { fs::create_directory(a.host_path(a.kRecordFile)); }, {},
                                                                  "(20,0)", "211, record QXLCCPEI QXLCCCSP INVOKE_PROGRAM"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    HandingAgent agent;
    agent.add_program({kSetup});
    if (c.before) c.before(agent);
    EXPECT_EQ(agent.install([&] { c.prepare ? c.prepare(agent) : void(); }), c.step);
    EXPECT_EQ(agent.reported(), c.reported);
  }
}

TEST(InstallProgram, ARestartIsStillOwedAfterTheNextEntrysHandOff) {
  HandingAgent agent;
  agent.add_program({kSetup});
  agent.add_program({kSetup});
  ASSERT_EQ(agent.install(), "exit 1");
  agent.runner_leaves(reports(0xFF01));
  ASSERT_EQ(agent.install(), "exit 1");
  EXPECT_EQ(agent.record().entry, 2);
  EXPECT_EQ(agent.record().outcome.reported, 0);
  agent.runner_leaves(reports(0xFE05));
  ASSERT_EQ(agent.install(), "exit 213");

  ASSERT_EQ(agent.install(), "exit 1");
  EXPECT_EQ(agent.record().entry, 1);
  EXPECT_EQ(agent.variable(kPhase), "01");
  agent.runner_leaves(exits(0));
  EXPECT_EQ(agent.install(), "(0,0)");
  EXPECT_EQ(agent.reported(), "197");
  EXPECT_THAT(agent.stored.result_word, testing::Each(0));
}

TEST(InstallProgram, ARestartIsMadeAlthoughTheServerIsLostAsItIsNoted) {
  HandingAgent agent;
  agent.add_program({kSetup});
  ASSERT_EQ(agent.install(), "exit 1");
  agent.runner_leaves(reports(0xFF01));

  // The word may have arrived all the same, and the next run would then begin the next phase.
  std::optional<Hook> lose;
  const auto as_it_is_noted = [&] {
    lose.emplace(agent, machine::vectors::kDos, [&](machine::Registers& r) {
      if (r.ah() != u8(machine::Function::write) || r.bx != agent.anchor().request_handle ||
          agent.anchor().state().result_word[0] != 0xFF01) {
        return false;
      }
      r.ax = u16(machine::Error::network_path_not_found);
      r.set_carry(true);
      return true;
    });
  };
  EXPECT_EQ(agent.install(as_it_is_noted), "exit 213");
  EXPECT_EQ(agent.reported(), "201");
}

TEST(InstallProgram, PhaseEndKeepsLaterProgramsUntilAfterTheRestart) {
  HandingAgent agent;
  agent.add_program({kSetup, "PHASEEND=yes"});
  agent.add_program({kSetup});
  ASSERT_EQ(agent.install(), "exit 1");
  agent.runner_leaves(reports(0xFE00));
  ASSERT_EQ(agent.install(), "exit 213");
  ASSERT_EQ(agent.install(), "exit 1");
  EXPECT_EQ(agent.record().entry, 2);
  EXPECT_EQ(agent.reported(), "");
}

TEST(InstallProgram, ADisketteInAnyDriveBlocksTheRestart) {
  HandingAgent agent;
  agent.add_drive('B', pc::DriveConfig::Kind::diskette);
  agent.add_program({kSetup});
  ASSERT_EQ(agent.install(), "exit 1");
  agent.runner_leaves(reports(0xFE00));
  EXPECT_EQ(agent.install(), "(8,0)");
  EXPECT_EQ(agent.reported(), "148, alert 2095/0 APP1");
}

TEST(InstallProgram, AnOutcomeOutlastsAPostponedRunAndOtherDriveLetters) {
  HandingAgent agent;
  agent.add_program({R"(PROGRAM=SA:\SETUP.EXE)"});
  ASSERT_EQ(agent.install(), "exit 1");
  agent.runner_leaves(exits(1));

  // The connection is lost at the last moment before the outcome would be taken.
  std::optional<Hook> lose;
  const auto at_the_state_write = [&] {
    lose.emplace(agent, machine::vectors::kDos, [&](machine::Registers& r) {
      if (r.ah() != u8(machine::Function::seek) || r.bx != agent.anchor().request_handle) {
        return false;
      }
      r.ax = u16(machine::Error::network_path_not_found);
      r.set_carry(true);
      return true;
    });
  };
  ASSERT_EQ(agent.install(at_the_state_write), "(4,4)");
  lose.reset();

  EXPECT_EQ(agent.install([&] { agent.server.attach('X', "FILESERV"); }), "(8,0)");
  EXPECT_EQ(agent.reported(), "253, alert 2104/0 APP1");
}

TEST(InstallProgram, IsHandedOverAgainWheneverItsOutcomeIsInDoubt) {
  const auto changed = [](auto change) {
    return [change](HandingAgent& agent) {
      install::ExtRecord record = agent.record();
      change(record);
      agent.write(agent.kRecordFile, machine::as_text(machine::bytes_of(record)));
    };
  };
  const std::function<void(HandingAgent&)> doubts[] = {
      [](auto& a) { a.set_variable(kState, "0"); },  // a power cut
      [](auto& a) { a.set_variable(kState, "0"), a.stored.program_ran[0] = true; },
      [](auto& a) { fs::remove(a.host_path(a.kRecordFile)); },
      [](auto& a) { fs::resize_file(a.host_path(a.kRecordFile), 425); },
      changed([](auto& record) { record.outcome = {}; }),
      changed([](auto& record) { record.mode = install::ExtMode::execute; }),
      changed([](auto& record) { record.entry = 2; }),
      changed([](auto& record) { record.entry = 9; }),
      changed([](auto& record) { record.program.fill(R"(C:\OTHER.EXE)"); }),
      changed([](auto& record) { record.parameters.fill("/OTHER"); }),
  };
  for (const auto& doubt : doubts) {
    SCOPED_TRACE(&doubt - doubts);
    HandingAgent agent;
    agent.add_program({kSetup}, 0xFF03);
    agent.add_program({kSetup});
    ASSERT_EQ(agent.install(), "exit 1");
    const std::string first = agent.read(agent.kRecordFile);
    agent.runner_leaves(exits(0));
    agent.set_variable(kPhase, "00");
    doubt(agent);

    EXPECT_EQ(agent.install(), "exit 1");
    EXPECT_EQ(agent.read(agent.kRecordFile), first);
    EXPECT_EQ(agent.variable(kState), "0");
    EXPECT_EQ(agent.variable(kPhase), "03");
  }
}

}  // namespace
