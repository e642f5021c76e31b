// The main control and the request manager: which request is taken, and how a run ends.
#include "scripted_agent.h"

namespace {

using namespace control;
using namespace platform;
using namespace std::string_literals;
using machine::Error;
using test::FileCall;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

// A checkpoint that names no request is 14 zero bytes, not a missing file.
const std::string kClear(14, '\0');
// Two zero bytes, the name, then zeros up to 14 bytes in all. CMF4.CLI has 8 characters and gets 4
// zeros behind it; CMF00001.CLI has 12 and fills the field exactly.
std::string naming(const std::string& file) { return ("\0\0"s + file + kClear).substr(0, 14); }

class Manager : public test::ScriptedAgent {
 protected:
  // Requests are taken by the time of the last write, so the age is set by moving that time back.
  // A negative number of hours makes the file newer than it is.
  void put_aged(const std::string& file, const server::Request& request, int hours) {
    put(file, request);
    const fs::path path = requests / file;
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(hours));
  }
  void set_checkpoint(const std::string& bytes) {
    test::write_file(requests / "QORSKVR2.CCK", bytes);
  }
};

// CMF4.CLI is the newest and still goes first, because the checkpoint names it; the others follow
// by age, 49, 2 and 1 hours. OTHER.CLI is the oldest of all but does not fit the pattern CMF*.CLI.
TEST_F(Manager, TakesTheCheckpointsRequestAndThenTheOldestFirst) {
  put_aged("CMF00001.CLI", request(Kind::install), 1);
  put_aged("CMF2.CLI", request(Kind::install), 49);
  put_aged("CMF00003.CLI", request(Kind::install), 2);
  put_aged("CMF4.CLI", request(Kind::install), 0);
  put_aged("OTHER.CLI", request(Kind::install), 99);
  set_checkpoint(naming("CMF4.CLI"));
  std::vector<std::string> named;
  in_step = [&](auto& step, Anchor&) {
    // The first step of an install already finds its own request in the checkpoint, so the name is
    // written before the work begins.
    if (step == "space") named.push_back(checkpoint());
  };

  EXPECT_EQ(run(kInsagent), 0);
  EXPECT_THAT(named, ElementsAre(naming("CMF4.CLI"), naming("CMF2.CLI"), naming("CMF00003.CLI"),
                                 naming("CMF00001.CLI")));
  EXPECT_EQ(files(), "CMF00001.END CMF00003.END CMF2.END CMF4.END");
  EXPECT_EQ(checkpoint(), kClear);
  EXPECT_EQ(reported(), "221 221 221 221");
}

TEST_F(Manager, AUselessCheckpointHoldsNothingUp) {
  // An empty file, one cut short, a file that does not exist, blanks, a wildcard, a path and a
  // control character: each must lead to the ordinary search, with nothing recorded.
  for (const std::string& bytes : {""s, "\0\0CMF0"s, naming("CMF00009.CLI"), naming(" "),
                                   naming("CMF*.CLI"), naming(R"(\LOG\A.CLI)"), naming("\x01")}) {
    start_afresh();
    set_checkpoint(bytes);
    put("CMF00001.CLI", request(Kind::install));
    EXPECT_EQ(run(kInsagent), 0) << bytes;
    EXPECT_EQ(files(), "CMF00001.END");
    EXPECT_EQ(checkpoint(), kClear);
    EXPECT_EQ(records(), "");
  }
}

TEST_F(Manager, LeavesARequestToTheBuildThatCarriesIt) {
  // The exit code tells which kind is waiting, whatever build was run: 210 for an install, 211 for
  // a remove, 212 for an execute or a restart.
  const struct {
    Kind kind;
    const Build& build;
    int exit_code;
  } cases[] = {{Kind::install, kExeagent, 210}, {Kind::install, kRemagent, 210},
               {Kind::remove, kInsagent, 211},  {Kind::remove, kExeagent, 211},
               {Kind::execute, kInsagent, 212}, {Kind::restart, kRemagent, 212}};
  for (const auto& c : cases) {
    start_afresh();
    server::Request waiting = request(c.kind);
    waiting.header.kind.restart = true;  // it comes last, and so never decides
    put("CMF00001.CLI", waiting);
    EXPECT_EQ(run(c.build), c.exit_code);
    // The request stays as it was, byte for byte, and the checkpoint keeps its name, so that the
    // right build takes it up first.
    EXPECT_EQ(get("CMF00001.CLI").bytes(), waiting.bytes());
    EXPECT_EQ(checkpoint(), naming("CMF00001.CLI"));
    EXPECT_EQ(reported(), "");
  }
}

TEST_F(Manager, AFailedInstallOutweighsAHandOver) {
  put_aged("CMF00001.CLI", request(Kind::install), 1);
  put("CMF00002.CLI", request(Kind::remove));
  script = {{"space", {kFailed}}, {"undo", {kFailed}}};
  // The install fails, and then the same run meets a remove that it must leave to another build.
  // That alone would end in 211, but the failure comes before it.
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(checkpoint(), naming("CMF00002.CLI"));
  // A failed remove is reported with 226 and still ends in 0; of the two failures only that of the
  // install shows in the exit code.
  EXPECT_EQ(run(kRemagent), 0);
  EXPECT_EQ(reported(), "225 226");
}

TEST_F(Manager, AMalformedRequestBecomesErrAndTheNextRunServesTheRest) {
  // Spoils one thing in a request that is otherwise good, so that a row fails for that reason
  // alone.
  const auto changed = [](const std::function<void(server::Request&)>& change) {
    server::Request bad = request(Kind::install);
    change(bad);
    return bad.bytes();
  };
  const std::string good = request(Kind::install).bytes();
  // The first three files are too short, down to a single missing byte. The next three have the
  // full layout but hold a value that is refused, and the last three a file name that cannot be
  // mapped.
  const struct {
    std::string bytes, record;
  } cases[] = {
      {"", "QXLCCPMM0004QXLCSPF2READ A FILE     \4\0\0\0"s},
      {good.substr(0, 7085), "QXLCCPMM0004QXLCSPF2READ A FILE     "},
      {good.substr(0, good.size() - 1), "QXLCCPMM0004QXLCSPF2READ A FILE     "},
      {changed([](auto& r) { r.header.kind.install.value = 2; }), "QXLCCPMM0001\0\0\0\0"s},
      {changed([](auto& r) { r.entries.resize(8, r.entries[0]); }), "QXLCCPMM0001\x08\0"s},
      {changed([](auto& r) { r.header.state.state = 13; }),
       "QXLCCPIS0001QXLCCPISFSM STATE CHECK \x14\0\0\0\0\0    "s},
      {changed([](auto& r) { r.entries[0].packed_file.fill(R"(Q:\cmf00001.cli)"); }),
       "QXLCCPIS0001QXLCCCHSREMAP FILE"},
      {changed([](auto& r) { r.entries[0].packed_file.fill("CMF00001.END"); }),
       "QXLCCPIS0001QXLCCCHSREMAP FILE"},
      {changed([](auto& r) { r.entries[0].change_file.fill(R"(\\ELSE\APP.PKG)"); }),
       "QXLCCPIS0001QXLCCCHSREMAP FILE\0     \x14\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    start_afresh();
    // The new ERR file has to take the place of this one; otherwise the rename would fail on the
    // name.
    test::write_file(requests / "CMF00001.ERR", "an earlier request of this name");
    test::write_file(requests / "CMF00001.CLI", c.bytes);
    // One hour ahead of now, so that the malformed request is surely the older one and comes
    // first.
    put_aged("CMF00002.CLI", request(Kind::install), -1);

    // The malformed request ends the run, and CMF00002.CLI is left for the next.
    EXPECT_EQ(run(kInsagent), 214);
    EXPECT_EQ(steps, "");
    EXPECT_EQ(files(), "CMF00001.ERR CMF00002.CLI");
    EXPECT_EQ(test::read_file(requests / "CMF00001.ERR"), c.bytes);
    EXPECT_THAT(messages(), Contains(211).Times(1));
    EXPECT_THAT(records(), testing::StartsWith(c.record));

    EXPECT_EQ(run(kInsagent), 0);
    EXPECT_EQ(files(), "CMF00001.ERR CMF00002.END");
  }
  EXPECT_THAT(workstation.read(R"(C:\SKVR\MESSAGE.DAT)"), HasSubstr(R"(\\ELSE\APP.PKG)"));
}

TEST_F(Manager, ARequestThatIsOnlyPostponedWaitsForALaterRun) {
  put("CMF00001.CLI", request(Kind::install));
  workstation.add_drive('E');
  // The last answer of a list holds for all further calls, so this step is postponed without end.
  script["unpack"] = {kPostponed};
  std::string drives;
  in_step = [&](auto& step, Anchor& anchor) {
    if (step == "unpack") drives += anchor.config->fileserv_drive[0];
  };

  EXPECT_EQ(run(kInsagent), 214);
  // Every pass attaches the file server one letter lower, Y: on the first and F: on the twentieth.
  // E: is a drive of the workstation, so the run gives up there and leaves the request as it is.
  EXPECT_EQ(drives, "YXWVUTSRQPONMLKJIHGF");  // more passes than handles, and E: is never hidden
  EXPECT_EQ(files(), "CMF00001.CLI");
  EXPECT_EQ(checkpoint(), naming("CMF00001.CLI"));
  EXPECT_EQ(records(), "");

  script["unpack"] = {kPostponed, kOk};
  // One postponement is enough for 214, even though the second try succeeds and 221 is reported.
  // The steps start at unpack because the run before had stored how far it came.
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(steps, "unpack unpack programs");
  EXPECT_EQ(reported(), "221");
}

TEST_F(Manager, AFaultOfTheWorkstationCostsNoRequestItsName) {
  // The checkpoint cannot be written: the request has not even been opened.
  set_checkpoint(kClear);
  put("CMF00001.CLI", request(Kind::install));
  // An intercept that returns true has answered the call itself; false lets the call go on.
  intercept = [](const FileCall& call) {
    return call.function == machine::Function::write && call.file == "QORSKVR2.CCK" &&
           call.fail(Error::general_failure);
  };
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(files(), "CMF00001.CLI");
  intercept = nullptr;
  EXPECT_EQ(run(kInsagent), 0);
  EXPECT_EQ(files(), "CMF00001.END");

  // No memory for the entries of the next request.
  start_afresh();
  put_aged("CMF00001.CLI", request(Kind::install), 1);
  put("CMF00002.CLI", request(Kind::install));
  std::optional<test::Hook> shortage;
  in_step = [&](auto&, Anchor&) {
    // The hook goes in once, at the first step of the first request, whose own entries are in
    // memory by then.
    if (shortage) return;
    shortage.emplace(workstation, machine::vectors::kDos, [](machine::Registers& r) {
      const u16 entry_paragraphs = machine::paragraphs(sizeof(Entry));
      // Refuses only a block of exactly the size of one Entry, so that other allocations still
      // work. DOS tells a failure by the carry flag, with the error in AX.
      if (r.ah() != u8(machine::Function::allocate) || r.bx != entry_paragraphs) return false;
      r.ax = u16(Error::not_enough_memory);
      r.set_carry(true);
      return true;
    });
  };
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(files(), "CMF00001.END CMF00002.CLI");
  EXPECT_EQ(checkpoint(), naming("CMF00002.CLI"));
  shortage.reset();
  in_step = nullptr;
  EXPECT_EQ(run(kInsagent), 0);
  EXPECT_EQ(files(), "CMF00001.END CMF00002.END");
}

TEST_F(Manager, ALostServerNeverDecidesARequest) {
  // Every step takes the loss for a failure of its own, the worst that it could do.
  const struct {
    Kind kind;
    const Build& build;
    std::string step;
  } cases[] = {{Kind::install, kInsagent, "unpack"},
               {Kind::remove, kRemagent, "undo"},
               {Kind::execute, kExeagent, R"(Y:\RUN.EXE)"}};
  for (const auto& c : cases) {
    start_afresh();
    put("CMF00001.CLI", request(c.kind));
    // The first answer goes with the loss. The second is still there for the third run, because
    // the run in between finds no server and reaches no step.
    script[c.step] = {kSevere, kOk};
    in_step = [&](auto& step, Anchor&) {
      if (step == c.step) served.stop();
    };
    EXPECT_EQ(run(c.build), 214);
    EXPECT_EQ(files(), "CMF00001.CLI");

    in_step = nullptr;
    EXPECT_EQ(run(c.build), 0);  // an unreachable server is no failure
    EXPECT_EQ(messages().back(), 209);
    served.resume(workstation);
    EXPECT_EQ(run(c.build), 0);
    EXPECT_FALSE(get("CMF00001.END").header.state.failed);
  }
}

TEST_F(Manager, AFailedSearchStopsEveryBuild) {
  intercept = [](const FileCall& call) {
    return call.file == "CMF*.CLI" && call.fail(Error::general_failure);
  };
  EXPECT_EQ(run(kRemagent), 214);
  EXPECT_THAT(messages(), ElementsAre(211));
  // The pair (20,0) is followed by the DOS error as a word, low byte first: 0x1F is 31, general
  // failure.
  EXPECT_THAT(records(), HasSubstr("QXLACCRSGET OLDEST FILE \x14\0\0\0\x1F\0"s));
}

TEST_F(Manager, TellsTheResidentProgramOfEveryRequest) {
  put("CMF00001.CLI", request(Kind::install));
  std::vector<u16> calls;
  std::optional<test::Hook> resident;
  in_step = [&](auto&, Anchor&) {
    // Each step sets the hook anew. emplace destroys the old one first, so that no call is counted
    // twice.
    resident.emplace(workstation, 0x68, [&](auto& r) { return calls.push_back(r.ax), true; });
  };
  EXPECT_EQ(run(kInsagent), 0);
  EXPECT_THAT(calls, ElementsAre(0x0300));
}

TEST_F(Manager, ARequesterThatCannotStartEndsTheRunBeforeAnyRequest) {
  put("CMF00001.CLI", request(Kind::install));
  workstation.config.dos_major = 7;  // the redirector does not know its insides
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(steps, "");
  EXPECT_EQ(files(), "CMF00001.CLI");
  EXPECT_EQ(checkpoint(), "");
  // The requester has told why, and the main control adds nothing.
  EXPECT_EQ(reported(), "241, record QXLCCCSR QXLCCCSR");
  EXPECT_THAT(records(), HasSubstr("\x14\0\0\0\x65\0IfsStartReq"s));  // (20,0) and its result
}

TEST_F(Manager, WithoutTheLoadersLineNothingIsTouched) {
  put("CMF00001.CLI", request(Kind::install));
  // Overwrites the whole file, so that the line is gone before the run looks for it.
  workstation.write(R"(C:\AUTOEXEC.BAT)", "@ECHO OFF\r\n");
  EXPECT_EQ(run(kInsagent), 214);
  EXPECT_EQ(messages().back(), 211);
  EXPECT_EQ(files(), "CMF00001.CLI");
  EXPECT_EQ(checkpoint(), "");
}

}  // namespace
