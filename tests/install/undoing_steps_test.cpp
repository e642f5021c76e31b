// The steps that use backups up: restore and discard, and the two of a remove request.
#include "install/stepping_agent.h"
#include "install/steps.h"
#include "requests/steps.h"

namespace {

using namespace control;
using namespace install;
using namespace std::string_literals;
using namespace test;
using machine::Error;
using machine::Function;
using requests::QXLACPR4;
using requests::QXLACPRB;
using testing::StartsWith;
using Agent = SteppingAgent;

// What is reported of one trouble by the restore step, and by the undo step.
struct BothWays {
  std::function<void(Agent&)> prepare;
  std::string restore, undo;
};

TEST(RestoreAndUndo, KeepEveryBackupUnlessAllEntriesAreBack) {
  const auto lose = [](Agent& agent) { fs::remove(agent.backup("LIB")); };
  const auto spoil = [](Agent& agent) { write_file(agent.backup("LIB"), "no packed file"); };
  const auto refuse = [](Agent& agent) { agent.lib().type = EntryType::refused; };
  const auto bad_name = [](Agent& agent) { agent.lib().local_target.fill(R"(C:\FARTOOLONG)"); };
  const auto fill_d = [](Agent& agent) {
    agent.write(R"(D:\FULL)", std::string(790 * 1024, ' '));
    agent.lib().local_target.fill(R"(D:\LIB)");
  };
  // clang-format off
  const BothWays cases[] = {
      {lose,   "(8,0) 266, alert 2123/2 LIB", "(8,0) 266, alert 2123/2 APP"},
      {spoil,  "(8,0) 95, alert 2123/2 LIB",  "(8,0) 95, alert 2123/2 APP"},
      {fill_d, "(8,0) 183, alert 2127/1",     "(8,0) 183, alert 2127/1"},
      {failing(Function::rename, Error::access_denied, "LIB.TXT"),
               "(8,0) 268, alert 2123/2 LIB", "(8,0) 268, alert 2123/2 APP"},
      {failing(Function::open, kEnded, "LIB.BAK"),
               "(4,4) 201, alert 2127/0 LIB", "(4,4) 201, alert 2127/0 APP"},
      {failing(Function::open, kGone, "LIB.BAK"),
               "(4,4) 210, alert 2127/0 LIB", "(4,4) 210, alert 2127/0 APP"},
      {refuse,   "(20,0) 211, record QXLACPRP QXLACPRP RESTORE", "(8,0) 1327, alert 2123/2 APP"},
      {bad_name, "(8,8) 211, record QXLACPRP QXLACPRP UNPACK",
                 "(8,8) 211, record QXLACPR4 QXLACPR4 UNPACK"},
  };
  // clang-format on
  for (const BothWays& c : cases) {
    for (const Agent::Step step : {QXLACPRP, QXLACPR4}) {
      SCOPED_TRACE(&c - cases);
      Agent agent(Kind::remove);
      c.prepare(agent);
      const std::string backups = agent.backups();
      EXPECT_EQ(agent.step(step), step == QXLACPRP ? c.restore : c.undo);
      EXPECT_EQ(agent.versions(), "old new");
      EXPECT_EQ(agent.backups(), backups);
    }
  }
}

TEST(RestoreAndUndo, ClearATrialDirectoryOfTheListedFilesOnly) {
  const auto stranger = [](Agent& agent) { agent.write(R"(C:\TRIAL\SUB\MINE.TXT)", "mine"); };
  const auto no_directory = [](Agent& agent) { agent.app().file_server_target.fill(""); };
  const auto no_list = [](Agent& agent) { fs::remove(agent.backup("APP")); };
  // clang-format off
  const BothWays cases[] = {
      {stranger,     "(0,0)",                       "(0,0)"},
      {no_directory, "(20,0) 200",                  "(20,0) 200"},
      {no_list,      "(8,0) 266, alert 2202/1 APP", "(8,0) 266, alert 2202/1 APP"},
      {failing(Function::remove, Error::access_denied, "ADDED.TXT"),
                     "(8,0) 268, alert 2123/2 APP", "(8,0) 268, alert 2123/2 APP"},
      {failing(Function::open, Error::not_ready, "APP.BAK"),
                     "(8,0) 342, alert 2124/8 APP", "(8,0) 342, alert 2124/8 APP"},
      {failing(Function::open, kEnded, "APP.BAK"),
                     "(4,4) 201",                   "(4,4) 201, alert 2127/0 APP"},
      {failing(Function::remove, Error::write_fault, "ADDED.TXT"),
                     "(20,0) 211, record QXLACCDF DeleteMa remove",
                     "(20,0) 211, record QXLACCDF DeleteMa remove"},
  };
  // clang-format on
  for (const BothWays& c : cases) {
    for (const Agent::Step step : {QXLACPRP, QXLACPR4}) {
      SCOPED_TRACE(&c - cases);
      Agent agent;
      agent.install_trial();
      agent.anchor().entries.pop_back();
      agent.kind().target_side = TargetSide::file_server;
      agent.write(R"(C:\APP.TXT)", "at the root");
      c.prepare(agent);
      EXPECT_EQ(agent.step(step), step == QXLACPRP ? c.restore : c.undo);
      EXPECT_EQ(agent.exists(R"(C:\TRIAL\SUB\ADDED.TXT)"), c.undo != "(0,0)");
      EXPECT_TRUE(agent.exists(R"(C:\TRIAL\SUB)"));
      EXPECT_EQ(agent.read(R"(C:\APP.TXT)"), "at the root");
    }
  }
}

// The routines that clear or move the files of a trial post their messages under the step's name.
TEST(RestoreAndUndo, WhatTheyCallReportsUnderTheirNames) {
  const auto no_directory = [](Agent& agent) { agent.app().file_server_target.fill(""); };
  const auto locked = failing(Function::remove, Error::access_denied, "APP.TXT");
  const struct {
    std::function<void(Agent&)> prepare;
    Message message;
  } cases[] = {
      {no_directory, Message::target_drive_invalid},
      {locked, Message::access_denied},
  };
  const std::pair<Agent::Step, std::string> steps[] = {
      {QXLACPRP, "QXLACPRP"}, {QXLACPR4, "QXLACPR4"}, {QXLACPI1, "QXLACPI4"}};
  for (const auto& c : cases) {
    for (const auto& [step, name] : steps) {
      SCOPED_TRACE(name);
      Agent agent;
      agent.install_trial();
      if (step != QXLACPI1) {
        agent.anchor().entries.pop_back();
        agent.kind().target_side = TargetSide::file_server;
      }
      c.prepare(agent);
      platform::set_component("QXLCCPIS");  // the processor's, as before any step
      EXPECT_EQ(agent.component_of(c.message, step), name);
    }
  }
}

TEST(Restore, TellsABackupThatItDeletedItselfFromOneThatIsLost) {
  // clang-format off
  const struct {
    bool resuming, selected;
    Answer discarded;
    std::string missing, reported;
  } cases[] = {
      {true,  true,  Answer::no,  "APP", "(0,0)"},
      {false, false, Answer::no,  "APP", "(0,0)"},
      {false, true,  Answer::no,  "APP", "(8,0) 266, alert 2123/2 APP"},
      {true,  true,  Answer::yes, "APP", "(8,0) 266, alert 2123/2 APP"},
      {true,  true,  Answer::no,  "LIB", "(8,0) 266, alert 2123/2 LIB"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent(Kind::remove);
    agent.anchor().resuming = c.resuming;
    agent.state().selected[0] = c.selected;
    agent.state().backup_discarded = c.discarded;
    fs::remove(agent.backup(c.missing));
    EXPECT_EQ(agent.step(QXLACPRP), c.reported);
    EXPECT_EQ(agent.backups().empty(), c.reported == "(0,0)");
  }
}

TEST(Restore, AServerThatCannotBeAskedHasNotLostTheBackup) {
  Agent agent(Kind::remove);
  agent.anchor().resuming = true;
  agent.server.stop();
  EXPECT_THAT(agent.step(QXLACPRP), StartsWith("(4,4)"));
  EXPECT_EQ(agent.backups(), "APP LIB");
}

TEST(Undo, ChecksTheSpaceAndEachEntry) {
  const auto needing = [](const std::string& target) {
    return [=](Agent& agent) {
      agent.state().space = SpaceStatus::enough;
      agent.lib().local_target.fill(target);
      agent.lib().set_kilobytes(801);
    };
  };
  const Trouble cases[] = {
      {needing(R"(D:\LIB)"), "(8,0) 1361, alert 2127/1"},
      {needing(R"(Q:\LIB)"), "(20,0) 211, record QXLACPR4 QXLCCCQD GetFreeSpace"},
      {[](Agent& agent) { agent.app().local_target.fill("", ' '); }, "(8,0) 200"},
      {[](Agent& agent) { agent.app().install_kind.fill(install_kind::kUnpack); },
       "(20,0) 211, record QXLACPR4 QXLACPR4 INVALID OBJ STAT"},
  };
  for (const Trouble& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent(Kind::remove);
    c.prepare(agent);
    EXPECT_EQ(agent.step(QXLACPR4), c.reported);
    EXPECT_EQ(agent.versions(), "new new");
  }
}

// Five steps delete an entry's packed file, and each takes a failure in its own way.
TEST(DeletingAPackedFile, EachStepHasItsOwnAnswers) {
  const std::string record = " QXLCSPFD DELETE FILE";
  // clang-format off
  const struct {
    Error error;
    std::string restore, discard, remove, trial, backup;
  } cases[] = {
      {Error::file_not_found,
       "(0,0)", "(0,0)", "(0,0)", "(20,0) 211, record QXLACPI4", "(8,0) 154, alert 2104/0"},
      {Error::access_denied,
       "(0,0)", "(20,0) 211, record QXLACPAP" + record, "(20,0) 211, record QXLACPRB" + record,
       "(20,0) 211, record QXLACPI4", "(20,0) 154 211, alert 2104/0"},
      {Error::not_ready,
       "(20,0) 211, record QXLACPRP" + record, "(20,0) 211, record QXLACPAP" + record,
       "(20,0) 211, record QXLACPRB" + record, "(8,0) 97, alert 2104/18 APP",
       "(20,0) 154 211, alert 2104/0"},
      {kEnded,
       "(4,4) 201, alert 2127/0 APP", "(4,4)", "(4,4) 201, alert 2127/0 APP",
       "(8,0) 209, alert 2127/0", "(4,4) 154 209, alert 2104/0"},
      {kGone,
       "(4,4) 210, alert 2127/0 APP", "(4,4)", "(4,4) 210, alert 2127/0 APP",
       "(8,0) 210, alert 2127/0", "(4,4) 154 210, alert 2104/0"},
      // The file service records this one itself, in the step's name.
      {Error::write_fault,
       "(20,0) 211, record QXLACPRP", "(20,0) 211, record QXLACPAP", "(20,0) 211, record QXLACPRB",
       "(20,0) 211, record QXLACPI4",
       "(20,0) 154 211, alert 2104/0, record QXLACPB1, record QXLACPB1"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(u16(c.error));
    Agent agent(Kind::remove);
    const auto step = [&](Agent::Step which) {
      agent.fail(Function::remove, c.error, "APP.BAK");
      return agent.step(which);
    };
    EXPECT_EQ(step(QXLACPRP), c.restore);
    EXPECT_EQ(agent.backups(), "APP");  // the restore goes on to the next backup
    EXPECT_EQ(step(QXLACPAP), c.discard);
    EXPECT_EQ(step(QXLACPRB), c.remove);
    agent.install_trial();
    EXPECT_EQ(step(QXLACPI1), c.trial);
    agent.kind().target_side = TargetSide{};
    EXPECT_EQ(step(QXLACPB1), c.backup);
  }
}

TEST(DeletingAPackedFile, TheErrorRecordsHaveTheirOwnLayouts) {
  Agent agent(Kind::remove);
  const auto record_of = [&](Agent::Step step) {
    agent.fail(Function::remove, Error::not_ready, "APP.BAK");
    agent.step(step);
    return agent.errors().at(0).data;
  };
  const std::string values = from_hex("08 00 0C 00 15 00");
  const std::string name = "Z:APP.BAK" + std::string(67, '\0');
  const std::string wide = "QXLCSPFDDELETE FILE     " + values + name + std::string(52, ' ');
  const std::string narrow = "QXLCSPFDDELETE FILE\0    "s + values + name;
  const std::string block = from_hex("88 01 00 08") + "QXLCS0FB";

  EXPECT_EQ(record_of(QXLACPRP), wide + std::string(4, '\0'));
  EXPECT_THAT(record_of(QXLACPAP), StartsWith(wide + block));
  EXPECT_THAT(record_of(QXLACPRB), StartsWith(narrow + block));
}

}  // namespace
