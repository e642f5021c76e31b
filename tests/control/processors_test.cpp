// The four state tables, the write-back, the two steps that end every request, and the check that
// a table passes when it is compiled.
#include <set>

#include "control/processor.h"
#include "scripted_agent.h"

namespace {

using namespace control;
using namespace platform;
using namespace std::string_literals;
using machine::Error;
using machine::Function;
using test::FileCall;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

using Script = decltype(test::ScriptedAgent::script);
const std::string kFile = "CMF00001.CLI", kEnd = "CMF00001.END", kErr = "CMF00001.ERR";
const std::string kProgram = R"(Y:\RUN.EXE)";
// Where the result of the program stands in the file, counted from its beginning.
constexpr std::size_t kResultOffset = kProgramRecordOffset + offsetof(ProgramRecord, result);

class Processors : public test::ScriptedAgent {
 protected:
  // One build carries both execute and restart.
  static const Build& build_for(Kind kind) {
    return kind == Kind::install ? kInsagent : kind == Kind::remove ? kRemagent : kExeagent;
  }

  // Of the END copy, what became of the backup, the restore and the discard, whether the request
  // failed, its backup was incomplete and it failed severely, and its alert, as in "Y-N1-- 2127/0";
  // or ERR.
  std::string verdict() const {
    // With anything but a lone END file there is no copy to judge. The list of files is returned
    // then, so that a failed check shows what was left.
    if (files() != kEnd) return files() == kErr ? "ERR" : files();
    const RequestHeader header = get(kEnd).header;
    const StateArea& state = header.state;
    EXPECT_TRUE(state.final_status_written);
    std::string text;
    // The order of these six is the order of the characters in the verdict.
    for (const char byte :
         {char(state.backup_taken), char(state.restored), char(state.backup_discarded),
          char(state.failed.value), char(state.backup_incomplete.value),
          char(state.failed_severely.value)}) {
      // The first three fields hold letters and the last three flags, and zero means that a field
      // was never set. "YYN1--" is a backup that was taken, restored and not discarded, in a
      // request that failed, but not severely.
      text += byte == 0 ? '-' : byte == 1 ? '1' : byte;
    }
    const AlertArea& alert = header.alert;
    if (alert.raised) text += ' ' + std::to_string(alert.type) + '/' + std::to_string(alert.detail);
    return text;
  }

  // Makes `fault` of the nth write to the request file.
  void at_write(int nth, std::function<bool(const FileCall&)> fault) {
    // The count lives in the lambda, hence mutable. It goes up only for writes to the request
    // file, so writes to the checkpoint, the logs or the END copy do not shift it, and the fault
    // comes once.
    intercept = [=, writes = 0](const FileCall& call) mutable {
      return call.function == Function::write && call.file == kFile && ++writes == nth &&
             fault(call);
    };
  }
};

// A required backup that fails leads to restore and a failed request, while one that was only
// attempted lets the install go on. kSevere ends the request without a restore. A postponed
// backup, discard, programs or restore is done again in the same run, but a postponed space turns
// the request into ERR.
TEST_F(Processors, EveryRoadOfAnInstall) {
  // The value 0 is none of the three modes. It is noticed only after space has run, when the mode
  // has to decide what comes next.
  constexpr BackupMode kRequired = BackupMode::required, kAttempted = BackupMode::attempted,
                       kNone = BackupMode::none, kUnknown{0};
  constexpr BackupDisposal kDiscard = BackupDisposal::discard,
                           kDiscardToo = BackupDisposal::discard_too, kKeep = BackupDisposal::keep;
  // clang-format off
  const struct { BackupMode mode; BackupDisposal disposal; Script script; std::string steps, verdict; int message; } cases[] = {
      {kRequired,  kKeep,       {},                        "space backup unpack programs",         "Y-N---", 221},
      {kAttempted, kDiscardToo, {},                        "space backup unpack discard programs", "Y-Y---", 221},
      {kNone,      kDiscardToo, {},                        "space unpack programs",                "N-----", 221},
      {kUnknown,   kKeep,       {},                        "space",                                "ERR",    211},
      {kRequired,  kKeep,       {{"space", {kFailed}}},    "space",                                "N--1--", 225},
      {kRequired,  kKeep,       {{"space", {kSevere}}},    "space",                                "N--1-1", 225},
      {kRequired,  kKeep,       {{"space", {kPostponed}}}, "space",                                "ERR",    211},
      {kRequired,  kKeep,       {{"backup", {kFailed}}},   "space backup restore",                 "NYN11-", 225},
      {kAttempted, kDiscardToo, {{"backup", {kFailed}}},   "space backup unpack programs",         "N-N---", 221},
      {kRequired,  kKeep,       {{"backup", {kSevere}}},   "space backup",                         "N--1-1", 225},
      {kRequired,  kKeep,       {{"unpack", {kFailed}}},   "space backup unpack restore",          "YYN1--", 225},
      {kNone,      kKeep,       {{"unpack", {kFailed}}},   "space unpack",                         "N--1--", 225},
      {kRequired,  kKeep,       {{"unpack", {kSevere}}},   "space backup unpack",                  "Y-N1-1", 225},
      {kRequired,  kKeep,       {{"unpack", {kNotFound}}}, "space backup unpack",                  "ERR",    211},
      {kRequired,  kKeep,       {{"unpack", {kFailed}}, {"restore", {kFailed}}}, "space backup unpack restore", "YNN1--", 225},
      {kRequired,  kKeep,       {{"unpack", {kFailed}}, {"restore", {kSevere}}}, "space backup unpack restore", "Y-N1-1", 225},
      {kRequired,  kDiscard,    {{"discard", {kSevere}}},  "space backup unpack discard",          "Y--1-1", 225},
      {kRequired,  kDiscardToo, {{"discard", {kFailed}}},  "space backup unpack discard",          "ERR",    211},
      {kRequired,  kKeep,       {{"programs", {kFailed}}}, "space backup unpack programs restore", "YYN1-- 2127/0", 225},
      {kNone,      kKeep,       {{"programs", {kFailed}}}, "space unpack programs",                "N--1-- 2127/0", 225},
      {kNone,      kKeep,       {{"programs", {kSevere}}}, "space unpack programs",                "N--1-1", 225},
      {kRequired,  kDiscardToo, {{"backup", {kPostponed, kOk}}, {"discard", {kPostponed, kOk}},
                                 {"programs", {kPostponed, kFailed}}, {"restore", {kPostponed, kFailed}}},
       "space backup backup unpack discard discard programs programs restore restore", "YNY1-- 2127/0", 225},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    // Every row needs fresh files and logs, since all of them use the same request name.
    start_afresh();
    server::Request install = request(Kind::install);
    install.header.kind.backup_mode = c.mode;
    install.header.kind.backup_disposal = c.disposal;
    put(kFile, install);
    // A step that the row does not name succeeds.
    script = c.script;

    // For an install, every end but a full success gives 214, an orderly failure as much as an
    // ERR.
    EXPECT_EQ(run(kInsagent), c.message == 221 ? 0 : 214);
    EXPECT_EQ(steps, c.steps);
    // The last check of the loop reads the END copy, so a wrong verdict must stop the test here.
    ASSERT_EQ(verdict(), c.verdict);
    EXPECT_THAT(messages(), ElementsAre(c.message));
    if (c.verdict == "ERR") continue;
    // The mark stands in the END copy only if the backup step never ran; a backup that ran and
    // failed clears it as well.
    EXPECT_EQ(get(kEnd).header.backup_mark, steps.find("backup") == std::string::npos);
  }
}

TEST_F(Processors, EveryRoadOfTheOtherThree) {
  // clang-format off
  const struct { Kind kind; Script script; std::string steps, verdict; std::vector<int> messages; std::string record; } cases[] = {
      {Kind::remove,  {},                         "undo delete", "N-----", {222}},
      {Kind::remove,  {{"undo", {kFailed}}},      "undo",        "N--1--", {226}},
      {Kind::remove,  {{"undo", {kSevere}}},      "undo",        "N--1-1", {226}},
      {Kind::remove,  {{"delete", {kSevere}}},    "undo delete", "N--1-1", {226}},
      {Kind::remove,  {{"undo", {{16, 16}}}},     "undo",        "ERR",    {211},
       "QXLCCPRM0001QXLCCPR1UNEXPECTED RC\0  \x14"s + std::string(265, '\0') + "\x10\0\x10\0"s},
      {Kind::remove,  {{"delete", {kFailed}}},    "undo delete", "ERR",    {211},
       "QXLCCPRM0001QXLCCPRBUNEXPECTED RC\0  \x14"s + std::string(265, '\0') + "\3\0"s},
      {Kind::execute, {},                         kProgram,      "N-----", {223}},
      {Kind::execute, {{kProgram, {kFailed}}},    kProgram,      "N--1--", {227}},
      {Kind::execute, {{kProgram, {kSevere}}},    kProgram,      "N--1-1", {227}},
      {Kind::restart, {{"diskettes", {kFailed}}}, "diskettes",   "N--1-- 2169/0", {148, 228}},
      {Kind::restart, {{"diskettes", {kSevere}}}, "diskettes",   "ERR",    {211},
       "QXLCCPUM0001QXLCCCRBFSM STATE CHECK \x14\0\0\0\0\0"s + std::string(76, ' ')},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    start_afresh();
    put(kFile, request(c.kind));
    script = c.script;

    // Unlike an install, these kinds end in 0 even when they fail, as long as the END copy was
    // made. Only a request that turns into ERR gives 214.
    EXPECT_EQ(run(build_for(c.kind)), c.verdict == "ERR" ? 214 : 0);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(verdict(), c.verdict);
    EXPECT_THAT(messages(), ElementsAreArray(c.messages));
    EXPECT_EQ(records(), c.record);
    if (c.kind != Kind::execute) continue;
    // The program's result is in the END copy in all three rows, also when the step failed or was
    // severe.
    EXPECT_EQ(test::read_file(requests / kEnd).substr(kResultOffset, 2), "\1\2");
  }
}

TEST_F(Processors, StepsSeeThisWorkstationsPathsInEveryRun) {
  server::Request install = request(Kind::install);
  // Starts the install in the middle, as after an interrupted run. Had the names been mapped by
  // one of the earlier steps only, unpack would see the server's names here.
  install.header.state.state = install_state::install_entries;
  install.header.kind.local_target = LocalTarget::implied;
  std::vector<std::string> paths;
  in_step = [&](auto& step, Anchor& anchor) {
    const control::Entry& entry = anchor.entries[0];
    if (step == "unpack") {
      // By the time of the step the implied target has been settled as a given one.
      EXPECT_EQ(anchor.kind().local_target, LocalTarget::given);
      paths.emplace_back(entry.change_file.view());
    }
    if (step == "unpack" || step == "undo") paths.emplace_back(entry.packed_file.view());
  };
  put(kFile, install);
  run(kInsagent);
  put(kFile, request(Kind::remove));
  run(kRemagent);
  // The first two come from the install and the last from the remove. The change file moves to the
  // file server's drive, and the packed file to that of the requests.
  EXPECT_THAT(paths, ElementsAre(R"(Y:\APP.PKG)", R"(Z:\APP.BAK)", "Z:APP.BAK"));
}

TEST_F(Processors, ARestartIsReportedOnlyOnceItWasAskedFor) {
  put(kFile, request(Kind::restart));
  // The first run only asks for the restart, with 213, and leaves the request in place. The run
  // after it finds the stored state and reports.
  EXPECT_EQ(run(kExeagent), 213);
  EXPECT_EQ(files(), kFile);
  EXPECT_EQ(run(kExeagent), 0);
  EXPECT_EQ(verdict(), "N-----");

  // The new state arrives, and then the server is lost.
  start_afresh();
  put(kFile, request(Kind::restart));
  // Returning false lets this write go through, so the loss strikes only what follows it.
  at_write(4, [&](auto&) { return served.stop(), false; });
  // The restart is asked for even though the server is gone, since the request already says where
  // to go on.
  EXPECT_EQ(run(kExeagent), 213);
  EXPECT_EQ(get(kFile).header.state.state, restart_state::final_status);
}

TEST_F(Processors, TheEndCopyOfACancelledRestartHoldsItsAlert) {
  server::Request restart = request(Kind::restart);
  // A cancelled restart runs no step and counts as a failure with an alert of its own, but the run
  // still ends in 0.
  restart.header.state.cancelled = true;
  put(kFile, restart);
  EXPECT_EQ(run(kExeagent), 0);
  EXPECT_EQ(steps, "");
  EXPECT_EQ(verdict(), "N--1-- 2079/0");
  EXPECT_THAT(messages(), ElementsAre(141, 228));
  // The type 2079 is 081F in hexadecimal, and the file holds it high byte first, as 08 1F.
  EXPECT_EQ(test::read_file(requests / kEnd).substr(offsetof(RequestHeader, alert), 8),
            test::from_hex("01 00 08 1F 00 00 00 00"));
}

TEST_F(Processors, AWriteBackThatFails) {
  // Stands in the table for a write that reports no error but writes nothing, which is how DOS
  // tells that the disk is full.
  constexpr Error kShort = Error::none;
  // clang-format off
  const struct { Kind kind; int write; Error error; std::string verdict; std::vector<int> messages; int exit_code; } cases[] = {
      {Kind::install, 2,  kShort,                        "ERR",           {183},      214},
      {Kind::install, 13, kShort,                        "ERR",           {183},      214},
      {Kind::install, 1,  Error::network_path_not_found, "Y-N---",        {201, 221}, 214},
      {Kind::install, 3,  Error::network_access_denied,  "Y-N---",        {210, 221}, 214},
      {Kind::install, 2,  Error::access_denied,          "ERR",           {211},      214},
      {Kind::remove,  1,  kShort,                        "N--1-- 2124/0", {183, 226}, 0},
      {Kind::remove,  3,  Error::not_ready,              "N--1-- 2124/8", {97, 226},  0},
      {Kind::remove,  2,  Error::access_denied,          "ERR",           {211},      214},
      {Kind::execute, 1,  kShort,                        "N--1-1 2124/0", {183, 227}, 0},
      {Kind::execute, 1,  Error::file_not_found,         "N--1-1 2202/1", {273, 227}, 0},
      {Kind::execute, 1,  Error::access_denied,          "ERR",           {211},      214},
      {Kind::restart, 1,  kShort,                        "ERR",           {183},      214},
      {Kind::restart, 4,  Error::network_access_denied,  "N--1-1",        {210, 228}, 214},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    start_afresh();
    put(kFile, request(c.kind));
    at_write(c.write, [&](const FileCall& call) {
      return c.error == kShort ? call.write_nothing() : call.fail(c.error);
    });
    // In the two install rows with a network error the request is finished all the same: 201 or
    // 210 is followed by 221. The exit code stays 214.
    EXPECT_EQ(run(build_for(c.kind)), c.exit_code);
    EXPECT_EQ(verdict(), c.verdict);
    EXPECT_THAT(messages(), ElementsAreArray(c.messages));
  }
}

TEST_F(Processors, ARequestIsNotDeletedWithoutItsEndCopy) {
  put(kFile, request(Kind::install));
  intercept = [](const FileCall& call) {
    return call.function == Function::write && call.file == kEnd && call.write_nothing();
  };
  EXPECT_EQ(run(kInsagent), 214);
  // The unfinished END copy is gone too; left beside the ERR file it would pass for a result.
  EXPECT_EQ(files(), kErr);
  EXPECT_THAT(messages(), ElementsAre(184));

  start_afresh();
  put(kFile, request(Kind::install));
  intercept = [&](const FileCall& call) {
    // The server is lost as the END copy is being written. The request must keep its name, so that
    // a later run can write the copy again.
    if (call.function == Function::write && call.file == kEnd) served.stop();
    return false;
  };
  EXPECT_EQ(run(kInsagent), 214);
  intercept = nullptr;
  served.resume(workstation);
  EXPECT_EQ(run(kInsagent), 0);
  EXPECT_EQ(verdict(), "Y-N---");
}

TEST_F(Processors, ARequestThatTheServerWillNotDeleteIsNotTakenUpWithoutEnd) {
  // The server refuses the deletion as if it were harmless, and may have deleted the file even so.
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted);
    start_afresh();
    put(kFile, request(Kind::install));
    int refusals = 0;
    intercept = [&](const FileCall& call) {
      constexpr machine::Error kPassesForHarmless{183};
      // Lets the third try through, so that code which repeated the deletion would end the test
      // with a wrong count instead of running on for ever.
      if (call.function != Function::remove || call.file != kFile || ++refusals >= 3) return false;
      // Takes the file away behind the call's back: the answer is still a refusal, but the request
      // no longer exists.
      if (deleted) test::fs::remove(requests / kFile);
      return call.fail(kPassesForHarmless);
    };
    // What counts is whether the file is still there, not what the server answered.
    EXPECT_EQ(run(kInsagent), deleted ? 0 : 214);
    EXPECT_EQ(refusals, 1);
    // A severe end of its own, not one that the table has no row for.
    EXPECT_EQ(reported(), deleted ? "221" : "211");
    // The request that could not be deleted gets the name ERR, so that no later run takes it up
    // again. Its END copy stays.
    EXPECT_EQ(files(), deleted ? kEnd : kEnd + ' ' + kErr);
  }
}

TEST_F(Processors, ARequestFileThatDoesNotCloseAtTheEndIsNotDeleted) {
  put(kFile, request(Kind::install));
  // The third close: after that of the final status and that of the END copy.
  intercept = [closes = 0](const FileCall& call) mutable {
    return call.function == Function::close && call.file == kFile && ++closes == 3 &&
           call.fail(Error::write_fault);
  };
  EXPECT_EQ(run(kInsagent), 214);
  // The record names the step that closes and deletes, so the failed close was noticed there.
  EXPECT_EQ(reported(), "211, record QXLCCPEC");
  EXPECT_EQ(files(), kEnd + ' ' + kErr);
}

TEST_F(Processors, WhereverTheServerIsLostALaterRunFinishes) {
  for (const Kind kind : {Kind::install, Kind::remove, Kind::execute, Kind::restart}) {
    // Stops the server at the first call, then at the second, and so on. After round n the loop
    // goes on only if at least n calls were made, so the last round is the first in which the
    // server was never lost.
    for (int nth = 1, calls = 1; calls >= nth - 1; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", call " << nth);
      start_afresh();
      put(kFile, request(kind));
      calls = 0;
      intercept = [&](const FileCall& call) {
        // Only calls on requests and the checkpoint count; those on logs and other files would add
        // rounds without a new case.
        if (call.file.starts_with("CMF") || call.file.ends_with(".CCK")) {
          if (++calls == nth) served.stop();
        }
        return false;
      };
      // Together with the two runs below, this gives three exit codes for each point of loss.
      std::multiset<int> exit_codes{run(build_for(kind))};

      intercept = nullptr;
      served.resume(workstation);
      // The server is back for both. A restart may need the two of them, one to ask for it and one
      // to report; for a request that is already finished they find nothing to do.
      exit_codes.insert({run(build_for(kind)), run(build_for(kind))});
      ASSERT_EQ(verdict(), kind == Kind::install ? "Y-N---" : "N-----");
      // A restart has to be asked for in one of the three runs, wherever the loss fell, and the
      // other kinds must never ask for one.
      ASSERT_EQ(exit_codes.contains(213), kind == Kind::restart);
    }
  }
}

TEST_F(Processors, WhereverThePowerFailsTheVerdictIsTheSame) {
  // All three kinds fail here, so that the way through restore and the alerts is cut as well.
  const Script failing = {{"unpack", {kFailed}}, {"undo", {kFailed}}, {"diskettes", {kFailed}}};
  in_step = [](auto& step, Anchor& anchor) {
    if (step == "unpack" || step == "undo") anchor.raise(alert::kBadFile.naming_request());
  };
  for (const Kind kind : {Kind::install, Kind::remove, Kind::restart}) {
    // The request file, as it is before each call on it.
    std::set<std::string> cuts;
    intercept = [&](const FileCall& call) {
      // A power failure leaves the file as some call found it. The set drops the repeats, so each
      // different content is tried once.
      if (call.file == kFile) cuts.insert(test::read_file(requests / kFile));
      return false;
    };
    start_afresh();
    put(kFile, request(kind));
    script = failing;
    const int exit_code = run(build_for(kind));
    const std::string end = test::read_file(requests / kEnd);
    const int last_message = messages().back();
    // With fewer contents the run would not have stored its progress between the steps, and the
    // loop below would prove little.
    ASSERT_GE(cuts.size(), 5U);

    intercept = nullptr;
    for (const std::string& cut : cuts) {
      // Puts the request back as it was at that moment and starts a new run on it. The END copy of
      // the run before is still there and has to be replaced.
      test::write_file(requests / kFile, cut);
      EXPECT_EQ(run(build_for(kind)), exit_code);
      EXPECT_EQ(files(), kEnd);
      // Compared inside EXPECT_TRUE, so that a difference prints the verdict and not two whole
      // files.
      EXPECT_TRUE(test::read_file(requests / kEnd) == end) << verdict();
      // Only the last message is compared, since a run that starts late in the request does not
      // repeat the earlier ones.
      EXPECT_EQ(messages().back(), last_message);
    }
  }
}

// A table with a fault does not compile. These tables have one each, and say which the check finds.
namespace faults {

// Never called; a state just needs a function here.
Pair step(Anchor& /*anchor*/) { return kOk; }
bool never(const RequestHeader& /*header*/) { return false; }

// Brings the states 8 and 9 with it, so rows may lead to 8 although no table of states lists it.
constexpr Ending kEnding{8, 9, "QXLCCPSS", "QXLCCPEC"};
// clang-format off
constexpr State<Anchor> kStates[] = {
    {1, step,    "QXLTEST1", {kOk, kFailed}},
    {2, nullptr, "QXLTEST2", {kOk}},
};
constexpr State<Anchor> kTwice[] = {{1, step, "QXLTEST1", {kOk, kFailed}}, {1, nullptr, "QXLTEST2", {kOk}}};
// State 8 belongs to the ending already, so a table must not define it again.
constexpr State<Anchor> kAnEnding[] = {{1, step, "QXLTEST1", {kOk, kFailed}}, {8, nullptr, "QXLTEST2", {kOk}}};

// The table without a fault: every answer of both states has its row, and every next state exists
// or is kFinish.
constexpr Transition kRows[] = {
    {1, kOk,     always, 2},
    {1, kFailed, always, kFinish},
    {2, kOk,     always, 8},
};
// The last row is for a state 3 that does not exist.
constexpr Transition kForNoState[] = {{1, kOk, always, 2}, {1, kFailed, always, 8}, {3, kOk, always, 8}};
constexpr Transition kToNoState[] =  {{1, kOk, always, 2}, {1, kFailed, always, 7}, {2, kOk, always, 8}};
// State 2 never answers kFailed. Its answer kOk is left without a row as well, but the row for no
// answer is what the check must name.
constexpr Transition kForNoAnswer[] = {{1, kOk, always, 2}, {1, kFailed, always, 8}, {2, kFailed, always, 8}};
// The second row stands behind one for the same state and answer that always applies, so it can
// never be reached.
constexpr Transition kNeverTaken[] = {{1, kOk, always, 2}, {1, kOk, never, 8}, {1, kFailed, always, 8},
                                      {2, kOk, always, 8}};
// State 1 may answer kFailed, and no row says what follows.
constexpr Transition kWithoutRow[] = {{1, kOk, always, 2}, {2, kOk, always, 8}};
// clang-format on

consteval TableFault fault(std::span<const State<Anchor>> states, std::span<const Transition> rows,
                           const Ending& ending = kEnding) {
  // Being consteval, the check runs in the compiler, and a wrong result below stops the build.
  return table_fault<Anchor>(states, rows, ending);
}
static_assert(fault(kStates, kRows) == TableFault::none);
static_assert(fault(kTwice, kRows) == TableFault::state_twice);
static_assert(fault(kAnEnding, kRows) == TableFault::state_twice);
// Both numbers of the ending are 8, so here the ending clashes with itself.
static_assert(fault(kStates, kRows, {8, 8, "QXLCCPSS", "QXLCCPEC"}) == TableFault::state_twice);
static_assert(fault(kStates, kForNoState) == TableFault::row_for_no_state);
static_assert(fault(kStates, kToNoState) == TableFault::next_is_no_state);
static_assert(fault(kStates, kForNoAnswer) == TableFault::row_for_no_answer);
static_assert(fault(kStates, kNeverTaken) == TableFault::row_never_taken);
static_assert(fault(kStates, kWithoutRow) == TableFault::answer_without_row);

}  // namespace faults

}  // namespace
