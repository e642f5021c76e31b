// The steps that lead up to an installed entry: space check, backup, unpack and trial move.
#include "install/stepping_agent.h"
#include "install/steps.h"

namespace {

using namespace control;
using namespace install;
using namespace std::string_literals;
using namespace test;
using machine::Error;
using machine::Function;
using testing::AllOf;
using testing::HasSubstr;
using Agent = SteppingAgent;

auto lib_into(const std::string& target) {
  return [=](Agent& agent) { agent.lib().local_target.fill(target, ' '); };
}
void lose_lib(Agent& agent) { fs::remove(agent.server.path("FILESERV/LIB.PKG")); }
void spoil_lib(Agent& agent) { agent.server.write("FILESERV/LIB.PKG", std::string(99, 'x')); }
void refuse_lib(Agent& agent) { agent.lib().type = EntryType::refused; }

TEST(SpaceCheck, SumsTheNeedsOfEachDrive) {
  // clang-format off
  const struct {
    u32 app, lib;
    SpaceStatus before, after;
  } cases[] = {
      {300,        500,     SpaceStatus::not_enough, SpaceStatus::enough},
      {300,        501,     SpaceStatus::enough,     SpaceStatus::not_enough},
      {0,          0x10000, SpaceStatus::enough,     SpaceStatus::not_enough},
      {0xFFFFFFFF, 2,       SpaceStatus::enough,     SpaceStatus::not_enough},
      {0,          0,       SpaceStatus::enough,     SpaceStatus::unchecked},
      {900,        900,     SpaceStatus::unchecked,  SpaceStatus::unchecked},
  };
  // clang-format on
  Agent agent;
  agent.app().local_target.fill(R"(D:\APP)");
  agent.lib().local_target.fill(R"(d:\lib)");
  agent.state().selected[1] = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    agent.app().set_kilobytes(c.app);
    agent.lib().set_kilobytes(c.lib);
    agent.state().space = c.before;
    const bool fits = c.after != SpaceStatus::not_enough;
    EXPECT_EQ(agent.step(QXLCCPCC), fits ? "(0,0)" : "(8,0) 1359, alert 2127/1 APP");
    EXPECT_EQ(agent.state().space, c.after);
    if (fits) continue;
    EXPECT_THAT(agent.message_texts().at(0),
                AllOf(HasSubstr("APP "), HasSubstr("WS01"), HasSubstr("D:")));
  }
}

TEST(SpaceCheck, RefusesWhatIsNotForALocalFixedDrive) {
  const auto untyped = [](const std::string& target) {
    return [=](Agent& agent) { agent.lib().type = EntryType{'X'}, lib_into(target)(agent); };
  };
  const Trouble cases[] = {
      {lib_into(R"(Y:\LIB)"), "(8,0) 195"},
      {lib_into(R"(A:\LIB)"), "(8,0) 196"},
      {lib_into(R"(Q:\LIB)"), "(8,0) 200"},
      {lib_into(R"(@:\LIB)"), "(8,0) 200"},
      {lib_into(""), "(8,0) 200"},
      {refuse_lib, "(8,0) 229"},
      {untyped(R"(Q:\LIB)"), "(20,0) 211, record QXLCCPCC QXLCCCQD GetFreeSpace"},
      {failing(Function::ioctl, Error::invalid_function),
       "(20,0) 211, record QXLCCPCC QXLCCCQD Query Drive"},
  };
  for (const Trouble& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent;
    agent.state().space = SpaceStatus::enough;
    agent.state().selected[1] = false;
    agent.lib().set_kilobytes(1);
    c.prepare(agent);
    EXPECT_EQ(agent.step(QXLCCPCC), c.reported);
    EXPECT_EQ(agent.state().space, SpaceStatus::unchecked);
  }
}

TEST(SpaceCheck, AnEntryOfAnotherTypeOnlyAddsItsNeed) {
  const struct {
    std::string target;
    u32 kilobytes;
    std::string reported;
    SpaceStatus after;
  } cases[] = {
      {"", 0, "(0,0)", SpaceStatus::unchecked},
      {R"(\LIB)", 900, "(0,0)", SpaceStatus::unchecked},
      {R"(D:\LIB)", 900, "(8,0) 1359, alert 2127/1 APP", SpaceStatus::not_enough},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Agent agent;
    agent.state().space = SpaceStatus::enough;
    agent.state().selected[1] = false;
    agent.app().set_kilobytes(0);
    agent.lib().type = EntryType{'X'};
    agent.lib().local_target.fill(c.target, ' ');
    agent.lib().set_kilobytes(c.kilobytes);
    EXPECT_EQ(agent.step(QXLCCPCC), c.reported);
    EXPECT_EQ(agent.state().space, c.after);
  }
}

TEST(Backup, AFailureTakesTheEarlierBackupsWithItUnlessTheStepIsToBeRepeated) {
  // clang-format off
  const std::pair<Trouble, std::string> cases[] = {
      {{lib_into(""),                                            "(8,0) 154, alert 2104/0"}, ""},
      {{failing(Function::create, Error::disk_full, "LIB.BAK"), "(8,0) 180, alert 2127/1"}, ""},
      {{failing(Function::open, Error::access_denied, "LIB.TXT"), "(8,0) 184, alert 2169/1"}, ""},
      {{failing(Function::open, kEnded, "LIB.PKG"),              "(4,4) 209, alert 2127/0"}, "APP"},
      {{failing(Function::open, kGone, "LIB.PKG"),               "(4,4) 210, alert 2127/0"}, "APP"},
      {{lose_lib,                                                "(20,0) 211"},              "APP"},
      {{spoil_lib,                                               "(20,0) 211"},              "APP"},
      {{refuse_lib,                                              "(20,0) 211"},              "APP"},
      {{failing(Function::open, Error::access_denied, "LIB.PKG"),
        "(20,0) 211, record QXLACPB2 QXLACCBI BACKUP BUILDER"},                              "APP"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent;
    c.first.prepare(agent);
    EXPECT_EQ(agent.step(QXLACPB1), c.first.reported);
    EXPECT_EQ(agent.backups(), c.second);
    EXPECT_EQ(agent.versions(), "old old");
  }
}

TEST(Backup, AnUnselectedEntryKeepsTheBackupThatItHad) {
  Agent agent;
  write_file(agent.backup("APP"), "of an earlier request");
  agent.state().selected[0] = false;
  agent.kind().target_side = TargetSide{};
  EXPECT_EQ(agent.step(QXLACPB1), "(8,0) 154, alert 2104/0");

  // A backup of the selected entry that stayed behind goes, though an unselected one stands first.
  write_file(agent.backup("LIB"), "left by the failed backup");
  agent.state().backup_incomplete = true;
  EXPECT_EQ(agent.step(QXLACPRP), "(0,0)");
  EXPECT_EQ(read_file(agent.backup("APP")), "of an earlier request");
  EXPECT_EQ(agent.backups(), "APP");
}

TEST(InstallEntries, ChoosesAndCutsTheTargetAsBackupAndRestoreDo) {
  // clang-format off
  const struct {
    std::string field;
    TargetSide side;
    std::string file;
  } cases[] = {
      {"D:",                TargetSide::workstation, R"(D:\LIB.TXT)"},
      {R"(D:\ONE TWO)",     TargetSide::workstation, R"(D:\ONE\LIB.TXT)"},
      {"d:\\one\\\0TWO"s,   TargetSide::workstation, R"(D:\ONE\LIB.TXT)"},
      {R"(D:\ONE)",         TargetSide::file_server, R"(D:\TRIAL\LIB.TXT)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Agent agent;
    const bool replaces = c.side == TargetSide::workstation;
    if (replaces) agent.write(c.file, "earlier");
    agent.state().selected[0] = false;
    agent.kind().target_side = c.side;
    agent.lib().local_target.fill(c.field, ' ');
    agent.lib().file_server_target.fill(R"(D:\TRIAL)", ' ');
    agent.back_up();
    agent.install();
    EXPECT_EQ(agent.read(c.file), "new");
    EXPECT_EQ(agent.step(QXLACPRP), "(0,0)");
    EXPECT_EQ(agent.read(c.file), replaces ? "earlier" : "");
    EXPECT_EQ(agent.versions(), "old old");
  }
}

TEST(InstallEntries, AFailureLeavesItsEntryAsItWas) {
  const auto fill_d = [](Agent& agent) {
    agent.write(R"(D:\FULL)", std::string(790 * 1024, ' '));
    lib_into(R"(D:\LIB)")(agent);
  };
  const auto no_target = [](Agent& agent) { agent.lib().local_target.fill(""); };
  const auto odd_kind = [](Agent& agent) { agent.lib().install_kind.fill("IRU "); };
  // clang-format off
  const Trouble cases[] = {
      {spoil_lib,                                  "(8,0) 95, alert 2104/0 LIB"},
      {lose_lib,                                   "(8,0) 266, alert 2202/1 LIB"},
      {lib_into(R"(C:\LIB\LIB.TXT)"),              "(8,0) 127, alert 2123/2 LIB"},
      {lib_into(R"(C:\FARTOOLONG)"),               "(8,0) 161, alert 2104/0 LIB"},
      {fill_d,                                     "(8,0) 183, alert 2127/1"},
      {failing(Function::rename, Error::access_denied, "LIB.TXT"), "(8,0) 250, alert 2169/1"},
      {failing(Function::open, kEnded, "LIB.PKG"), "(4,4) 201, alert 2127/1"},
      {failing(Function::open, kGone, "LIB.PKG"),  "(4,4) 210, alert 2127/1"},
      {no_target,  "(20,0) 211, record QXLACPI2 QXLACCPS UNPACK"},
      {odd_kind,   "(20,0) 211, record QXLACPI1 QXLACPI1 INSTALL FUNCTION"},
      {refuse_lib, "(20,0) 211, record QXLACPI1 QXLACPI1 INSTALL FUNCTION"},
  };
  // clang-format on
  for (const Trouble& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent;
    fs::create_directory(agent.host_path(R"(C:\EMPTY)"));
    c.prepare(agent);
    EXPECT_EQ(agent.step(QXLACPI1), c.reported);
    EXPECT_EQ(agent.versions(), "new old");
    EXPECT_TRUE(agent.exists(R"(C:\EMPTY)"));
  }
}

TEST(InstallEntries, AFailureAtTheRootSweepsNoDirectoryAway) {
  Agent agent;
  fs::create_directory(agent.host_path(R"(D:\EMPTY)"));
  lose_lib(agent);
  lib_into("D:")(agent);
  EXPECT_EQ(agent.step(QXLACPI1), "(8,0) 266, alert 2202/1 LIB");
  EXPECT_THAT(agent.message_texts().at(0), HasSubstr(R"(Y:\LIB.PKG)"));
  EXPECT_TRUE(agent.exists(R"(D:\EMPTY)"));
}

TEST(TrialMove, NoFailureCostsAFile) {
  const auto product = [](const std::string& target) {
    return [=](Agent& agent) { agent.app().local_target.fill(target); };
  };
  const auto trial = [](const std::string& target) {
    return [=](Agent& agent) { agent.app().file_server_target.fill(target); };
  };
  const auto other_drive = [](Agent& agent) {
    fs::rename(agent.host_path(R"(C:\TRIAL)"), agent.host_path(R"(D:\TRIAL)"));
    agent.app().file_server_target.fill(R"(D:\TRIAL)");
  };
  const auto no_product = [](Agent& agent) { agent.kind().local_target = LocalTarget{}; };
  const auto no_list = [](Agent& agent) { fs::remove(agent.backup("APP")); };
  // clang-format off
  const Trouble cases[] = {
      {product(R"(c:\trial)"),       "(8,0) 268"},
      {product(R"(C:\APP\APP.TXT)"), "(20,0) 211, record QXLACCMP MoveTria DosFindFirst"},
      {other_drive,                  "(20,0) 211, record QXLACCMP MoveMana rename"},
      {no_product,                   "(8,0) 200"},
      {trial(""),                    "(8,0) 200"},
      {trial(std::string(259, 'C')), "(8,0) 267"},
      {no_list,                      "(8,0) 266 266, alert 2123/2 APP"},
      {failing(Function::remove, Error::access_denied, "APP.TXT"), "(8,0) 268"},
      {failing(Function::open, kEnded, "APP.BAK"),                 "(4,4) 201"},
      {failing(Function::open, Error::not_ready, "APP.BAK"),       "(8,0) 342 97, alert 2124/8 APP"},
      {failing(Function::find_first, Error::read_fault, R"(TRIAL\APP.TXT)"),
       "(20,0) 211, record QXLACCMP MoveMana DosFindFirst"},
  };
  // clang-format on
  for (const Trouble& c : cases) {
    SCOPED_TRACE(&c - cases);
    Agent agent;
    agent.install_trial();
    agent.anchor().resuming = true;
    c.prepare(agent);
    const std::string lists = agent.backups();
    EXPECT_EQ(agent.step(QXLACPI1), c.reported);
    EXPECT_EQ(agent.read(R"(C:\TRIAL\APP.TXT)") + agent.read(R"(D:\TRIAL\APP.TXT)"), "new");
    EXPECT_EQ(agent.versions(), "old old");
    EXPECT_EQ(agent.backups(), lists);
  }
}

TEST(TrialMove, GoesOnWhereAnEarlierRunStopped) {
  Agent agent;
  agent.install_trial();
  agent.fail(Function::rename, Error::access_denied, "ADDED.TXT");
  EXPECT_EQ(agent.step(QXLACPI1), "(8,0) 268");
  agent.fail(Function::remove, kEnded, "APP.BAK");
  EXPECT_EQ(agent.step(QXLACPI1), "(8,0) 209, alert 2127/0");
  EXPECT_EQ(agent.step(QXLACPI1), "(0,0)");
  EXPECT_EQ(agent.versions(), "new old");
  EXPECT_EQ(agent.read(R"(C:\APP\SUB\ADDED.TXT)"), "added");
  EXPECT_FALSE(agent.exists(R"(C:\TRIAL)"));
  EXPECT_EQ(agent.backups(), "");

  // Without its list the move counts as done only for a run that may have lost the word of it.
  EXPECT_EQ(agent.step(QXLACPI1), "(8,0) 266 266, alert 2123/2 APP");
  agent.anchor().resuming = true;
  EXPECT_EQ(agent.step(QXLACPI1), "(0,0)");
  agent.write(R"(C:\TRIAL\LIB.TXT)", "of the next entry");
  EXPECT_EQ(agent.step(QXLACPI1), "(0,0)");
}

}  // namespace
