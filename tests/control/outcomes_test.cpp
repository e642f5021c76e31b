// The reaction interpreter, and the tables that many modules share.
#include <gmock/gmock.h>

#include "control/file_outcome.h"
#include "control/pack_outcome.h"
#include "control/requester.h"
#include "machine/netbios.h"
#include "redirector/redirector.h"
#include "support/request_in_hand.h"

namespace {

using namespace control;
using namespace platform;
using machine::Error;

// Holds one install request on which the modules are called directly, without a run around them.
class Outcomes : public testing::Test {
 protected:
  Outcomes() { agent.begin(Kind::install); }

  // What has been reported since the last call.
  std::string reports() {
    std::string text = agent.reported();
    agent.clear_logs();
    return text;
  }

  test::RequestInHand agent;
};

TEST_F(Outcomes, OfAFileCall) {
  // With the pair (8,48) the DOS error decides: 53 gives (4,4) and message 201, while 59 and 64
  // give (20,0) with different messages. Without an error the pair alone decides, and (8,28) keeps
  // its reason and is not reported.
  const struct {
    Triple outcome;
    Pair step;
    std::string reports;
  } cases[] = {
      // clang-format off
      {Pair{4, 4},     {0, 0},   ""},
      {Pair{8, 8},     {20, 0},  "211"},
      {Pair{8, 12},    {20, 0},  "211, record QXLCSPF3 WRITE ON FILE"},
      {Pair{8, 20},    {20, 0},  "183, record QXLCSPF3 WRITE ON FILE"},
      {Pair{8, 28},    {20, 28}, ""},
      {{{8, 48}, 53},  {4, 4},   "201"},
      {{{8, 48}, 59},  {20, 0},  "167, record QXLCSPF3 WRITE ON FILE"},
      {{{8, 48}, 64},  {20, 0},  "211, record QXLCSPF3 WRITE ON FILE"},
      {Pair{16, 8},    {20, 0},  "211, record QXLCSPF3 WRITE ON FILE"},
      {Pair{16, 12},   {20, 0},  "211"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // The anchor gets the same outcome as the call, so that the two cannot disagree.
    agent.anchor().file.result = c.outcome;
    EXPECT_EQ(QXLCCPUT(agent.anchor(), {"QXLCSPF3", "WRITE ON FILE"}, R"(Z:\A.CLI)", c.outcome),
              c.step);
    EXPECT_EQ(reports(), c.reports);
  }
}

TEST_F(Outcomes, OfAnEnumeration) {
  // Error and reason are judged together. In the last two rows the error is 0, and the result is
  // still (20,0) with a record.
  const struct {
    u16 error, reason;
    Pair pair;
    std::string reports;
  } cases[] = {
      // clang-format off
      {21, 12, {8, 12}, "342"},
      {53, 11, {8, 48}, "201"},
      {2,  31, {8, 0},  "266"},
      {5,  19, {12, 0}, "184"},
      {0,  17, {20, 0}, "211, record QXLACCUY QXLACCDF Query2"},
      {0,  36, {20, 0}, "211, record QXLACCUY QXLACCDF Query2"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapQuery2Result({Error{c.error}, pack::Reason{c.reason}}, "Z:A", "QXLACCDF"), c.pair);
    EXPECT_EQ(reports(), c.reports);
  }
}

TEST_F(Outcomes, AMessageThatMissesTheServersLogNeverSpoilsAPostponement) {
  // The row matches any answer, reports that the server is lost and yields the given pair. What
  // comes back differs from that pair only when the message could not be logged.
  const auto step = [&](Pair pair, IfUnlogged rule) {
    return react(Reaction{kAnythingElse, pair, Message::server_lost}, kFailed,
                 {.anchor = agent.anchor(), .if_unlogged = rule});
  };
  EXPECT_EQ(step(kFailed, IfUnlogged::severe), kFailed);
  // From here on the message cannot reach the server's log, and the rule decides: kFailed stays,
  // turns into kSevere or turns into kPostponed. A kPostponed pair stays even under the severe
  // rule.
  agent.server.stop();
  EXPECT_EQ(step(kFailed, IfUnlogged::carry_on), kFailed);
  EXPECT_EQ(step(kFailed, IfUnlogged::severe), kSevere);
  EXPECT_EQ(step(kFailed, IfUnlogged::postpone_for_server), kPostponed);
  EXPECT_EQ(step(kPostponed, IfUnlogged::severe), kPostponed);
}

TEST_F(Outcomes, AnAlertNamesWhomItsRowSays) {
  agent.add_entry("FIRST", "");
  const control::Entry& second = agent.add_entry("SECOND", "");
  const auto raised = [&](Alert alert) {
    agent.anchor().raise(alert, &second);
    return agent.alert();
  };
  EXPECT_EQ(raised(alert::kBadFile.naming_entry()), "2202/1 SECOND");
  // Without a further word kNoRoom names the entry that raise was given. The two calls below put
  // the first entry or the request in its place, although raise still gets SECOND.
  EXPECT_EQ(raised(alert::kNoRoom), "2124/0 SECOND");
  EXPECT_EQ(raised(alert::kNoRoom.naming_first_entry()), "2124/0 FIRST");
  EXPECT_EQ(raised(alert::kNoRoom.naming_request()), "2124/0 REQUEST");
}

TEST_F(Outcomes, OfAttaching) {
  Anchor& anchor = agent.anchor();
  EXPECT_EQ(QXLCCCSR(anchor), kOk);  // a second time
  // An empty letter means that nothing is attached, and detaching it succeeds.
  EXPECT_EQ(QXLCCCDS(anchor, "", kImageA), kOk);
  EXPECT_EQ(QXLCCCDS(anchor, anchor.config->fileserv_drive, kFileServer), kOk);
  // The call empties the letter in the configuration, even when it was handed that very string.
  EXPECT_EQ(anchor.config->fileserv_drive, "");
  EXPECT_EQ(reports(), "");

  EXPECT_EQ(QXLCCCAS(anchor, "NOSUCH"), kSevere);
  EXPECT_EQ(reports(), "241, record QXLCCCAS QXLCCCAS");

  while (QXLCCCAS(anchor, kImageB) == kOk) continue;
  // The loop has used up the letters, and D: was the last to be given out. Running out is severe
  // but not reported, unlike the unknown name above.
  EXPECT_EQ(anchor.config->imageb_drive, "D:");
  EXPECT_EQ(QXLCCCAS(anchor, kImageB), kSevere);
  EXPECT_EQ(reports(), "");
}

TEST_F(Outcomes, OfTheRedirectorsRefusals) {
  using machine::netbios::Code;
  using machine::netbios::Command;
  using machine::netbios::Ncb;
  Anchor& anchor = agent.anchor();
  const struct {
    Code code;  // what NETBIOS answers at once to the receive that the attach posts
    Pair pair;
    std::string reports;
  } attaching[] = {{Code::no_answer, kFailed, "209"},
                   {Code::call_rejected, kFailed, "209"},
                   {Code::session_table_full, kFailed, "265"},
                   {Code::name_table_full, kFailed, "265"},
                   {Code::resources_exhausted, kSevere, "241, record QXLCCCAS QXLCCCAS"}};
  for (const auto& c : attaching) {
    // The messages that follow go to the server's log, and get there.
    bool refused = false;
    const test::Hook refuse(agent, machine::vectors::kNetbios, [&](machine::Registers& r) {
      // Only the first receive is refused. The later ones belong to the messages that report the
      // refusal, and these must get through.
      if (refused || machine::at<Ncb>(r.es_bx()).command != no_wait(Command::receive)) return false;
      r.set_al(u8(c.code));
      return refused = true;
    });
    EXPECT_EQ(QXLCCCAS(anchor, kImageA), c.pair);
    EXPECT_EQ(reports(), c.reports);
  }
  // The server cannot use its folder.
  std::filesystem::remove_all(agent.server.path("IMAGEB"));
  // A plain file now stands where the server expects the folder.
  agent.server.write("IMAGEB", "");
  EXPECT_EQ(QXLCCCAS(anchor, kImageB), kFailed);
  EXPECT_EQ(reports(), "264");
  // None of the refused attempts may leave a letter behind.
  EXPECT_EQ(anchor.config->imagea_drive + anchor.config->imageb_drive, "");
  EXPECT_EQ(QXLCCCDS(anchor, "1:", kImageA), kSevere);
  EXPECT_EQ(reports(), "241, record QXLCCCDS QXLCCCDS");

  const struct {
    std::optional<Code> code;  // answered to ADD NAME; none from a NETBIOS that is deaf
    std::string reports;
  } starting[] = {{Code::duplicate_name, "261"},
                  {Code::no_resources, "262"},
                  {std::nullopt, "263"},
                  {Code::name_conflict, "261"},
                  {Code::invalid_adapter, "241, record QXLCCCSR QXLCCCSR"}};
  // With no drive of the server, nothing is logged there.
  EXPECT_EQ(QXLCCCDS(anchor, anchor.config->fileserv_drive, kFileServer), kOk);
  EXPECT_EQ(QXLCCCDS(anchor, anchor.config->reqreply_drive, kRequestDirectory), kOk);
  // While the requester runs, a second start simply succeeds, so it has to end before a start can
  // be refused.
  redirector::IfsEndReq();
  for (const auto& c : starting) {
    const test::Hook refuse(agent, machine::vectors::kNetbios, [&](machine::Registers& r) {
      Ncb& ncb = machine::at<Ncb>(r.es_bx());
      // With a code, only ADD NAME is answered here and all other commands go on. Without one,
      // every command is swallowed and nothing is ever completed, which is told as 263.
      if (c.code) ncb.return_code = *c.code;
      return !c.code || ncb.command == Command::add_name;
    });
    EXPECT_EQ(QXLCCCSR(anchor), kSevere);
    EXPECT_EQ(reports(), c.reports);
  }
}

}  // namespace
