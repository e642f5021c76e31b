// Every scenario meets every kind of fault at every point: the first, then the second, and so on,
// until a run goes through. The programs are the real ones, under the launcher and over TCP.
#include <gtest/gtest.h>

#include <sstream>

#include "sweep/stage.h"

namespace sweep {
namespace {

using test::Tree;

// Where a fault may fail the request. Everywhere else it has to end as if nothing had happened.
// A failure that is excused must still be reported, and must cost nothing (see `loss`): the work
// is whole and only the report failed, or every precious file is in place, put back by the
// request's own restore or recoverable from its backups on the server.
struct Excuse {
  Fault fault;
  std::string_view victim;  // how its description begins
  bool may_be_refused;      // given the ERR name, in place of an END copy
};

// clang-format off
constexpr Excuse kExcuses[] = {
    // The runner cannot postpone, and a program may have done half of its work.
    {Fault::lost_connection,  "EXTRUN", false},
    // A full disk is no interruption that a later run could get over: DOS says only that a write
    // did not fit, whether room comes back or not. So a write of any of the programs may fail the
    // request (unpacking, backing up or restoring, the hand-off record, a program's own files),
    // which then ends failed or failed severely. Its file lies on the server: it is never refused.
    {Fault::full_workstation, "",       false},
    // The same on the server, where there may also be no room for the END copy, or for the state.
    {Fault::full_server,      "",       true},
};
// clang-format on

const Excuse* excuse_for(Fault fault, const Ending& ending) {
  for (const Excuse& excuse : kExcuses) {
    if (excuse.fault == fault && ending.victim.starts_with(excuse.victim)) return &excuse;
  }
  return nullptr;
}

// All that the server learns of a request.
std::string verdict(const Ending& ending) {
  if (!ending.request.request) return "unreadable";
  if (ending.request.stage == server::Stage::waiting) return "waiting";
  if (ending.request.stage == server::Stage::refused) return "ERR";

  const auto& [header, program, entries] = *ending.request.request;
  const control::StateArea& state = header.state;
  const auto said = [](control::Answer answer) { return std::max(char(answer), '-'); };
  std::ostringstream text;
  text << (state.failed ? "failed" : "done") << (state.failed_severely ? " severely" : "")
       << ", final " << state.final_status_written << ", backup " << said(state.backup_taken)
       << ", restored " << said(state.restored) << ", discarded " << said(state.backup_discarded)
       << ", alert " << header.alert.type << '/' << header.alert.detail << ' '
       << header.alert.name.view().substr(0, control::kNamePartSize) << ", results";
  for (std::size_t i = 0; i < entries.size(); ++i) text << ' ' << state.result_word[i];
  if (program) text << ' ' << program->result;
  return text.str();
}

bool is_reported_as_failed(const Ending& ending) {
  return verdict(ending) == "ERR" || verdict(ending).starts_with("failed");
}

// The names in `wanted` that `found` has not, or not alike.
std::string lacking(const Tree& found, const Tree& wanted) {
  std::string names;
  for (const auto& [name, description] : wanted) {
    if (!found.contains(name) || found.at(name) != description) names += ' ' + name;
  }
  return names;
}

std::string differences(const Tree& found, const Tree& wanted) {
  Tree strays = found;
  std::erase_if(strays, [&](const auto& entry) { return wanted.contains(entry.first); });
  return lacking(found, wanted) + lacking({}, strays);
}

Tree without_directories(Tree tree) {
  std::erase_if(tree, [](const auto& entry) { return entry.second == "directory"; });
  return tree;
}

// The points are dealt out to this many cases, so that the longest sweep keeps no core waiting.
constexpr int kLanes = 4;
#ifdef __SANITIZE_ADDRESS__
// A point costs several times as much here, so this build takes a sample: four in twenty-nine.
constexpr int kStride = 29;
#else
constexpr int kStride = kLanes;
#endif

class Sweep : public testing::TestWithParam<std::tuple<Scenario, Fault, int>> {
 protected:
  // These three answer what is wrong, or nothing.

  std::string judge(const Ending& ending) {
    const Excuse* excuse = excuse_for(fault_, ending);
    if (ending.crashed) return "a program has crashed";
    if (ending.has_err_name && !(excuse && excuse->may_be_refused)) return "there is an ERR name";
    if (excuse == nullptr || !is_reported_as_failed(ending)) return unlike_undisturbed(ending);
    if (unlike_undisturbed(ending).empty()) return "";
    ++excused_;
    return loss(ending);
  }

  std::string unlike_undisturbed(const Ending& ending) const {
    if (verdict(ending) != verdict(undisturbed_)) return "the verdict is " + verdict(ending);
    if (ending.power_ons < undisturbed_.power_ons) return "a restart is left out";
    const std::string names = differences(ending.files, undisturbed_.files) +
                              differences(ending.backups, undisturbed_.backups);
    return names.empty() ? "" : "these differ:" + names;
  }

  std::string loss(const Ending& ending) {
    const server::Request& request = *ending.request.request;
    // The work is whole, and only the report has failed. A backup may be gone by design.
    if (!scenario_.fails && ending.files == undisturbed_.files) return "";
    std::string lost = lacking(ending.files, scenario_.precious);
    if (!lost.empty() && request.header.state.restored != control::Answer::yes) {
      lost = lacking(stage_.recover(request), scenario_.precious);
    }
    return lost.empty() ? "" : "these are lost:" + lost;
  }

  const Scenario& scenario_ = std::get<Scenario>(GetParam());
  const Fault fault_ = std::get<Fault>(GetParam());
  Stage stage_{scenario_};
  const Ending undisturbed_ = stage_.play(fault_, 0);
  int excused_ = 0;
};

TEST_P(Sweep, AtEveryPoint) {
  ASSERT_TRUE(verdict(undisturbed_).starts_with(scenario_.fails ? "failed," : "done,"))
      << verdict(undisturbed_) << '\n'
      << undisturbed_.story;
  ASSERT_EQ(differences(without_directories(undisturbed_.files), scenario_.after), "");
  ASSERT_EQ(undisturbed_.power_ons, 1 + scenario_.restarts);

  int points = 0;
  for (int point = std::get<int>(GetParam());; point += kStride, ++points) {
    const Ending ending = stage_.play(fault_, point);
    if (ending.victim.empty()) break;
    const std::string wrong = judge(ending);
    EXPECT_TRUE(wrong.empty()) << "Point " << point << ", " << ending.victim << ": " << wrong
                               << '\n'
                               << ending.story;
  }
  // Every request is at least logged here and reported there.
  EXPECT_TRUE(points > 0 || std::get<int>(GetParam()) > 1);
  std::cout << points << " points, of which " << excused_ << " end in a reported failure.\n";
}

std::string case_name(const testing::TestParamInfo<Sweep::ParamType>& info) {
  constexpr const char* kFaults[] = {"PowerCut", "LostConnection", "FullWorkstation", "FullServer"};
  const auto& [scenario, fault, lane] = info.param;
  return std::string(scenario.name) + '_' + kFaults[int(fault)] + '_' + std::to_string(lane);
}

INSTANTIATE_TEST_SUITE_P(, Sweep,
                         testing::Combine(testing::ValuesIn(scenarios()),
                                          testing::Values(Fault::power_cut, Fault::lost_connection,
                                                          Fault::full_workstation,
                                                          Fault::full_server),
                                          testing::Range(1, kLanes + 1)),
                         case_name);

}  // namespace
}  // namespace sweep
