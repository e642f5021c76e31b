#include "control/reaction.h"

#include <algorithm>

namespace control {
using namespace platform;
namespace {

Pair after_logging(Pair step, Pair logged, IfUnlogged rule) {
  if (logged == kOk || step == kPostponed || rule == IfUnlogged::carry_on) return step;
  if (logged == kRemoteLogFailed && rule == IfUnlogged::postpone_for_server) return kPostponed;
  return {severity::kSevere, step.secondary};
}

}  // namespace

const Reaction* find_reaction(std::span<const Reaction> table, Triple outcome) {
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const Reaction& r) { return r.when.include(outcome); });
  return row == table.end() ? nullptr : &*row;
}

Pair react(const Reaction& row, Triple outcome, const Reporter& reporter) {
  const u16 primary = outcome.pair.primary;
  Pair step = row.step == kPrimaryTwice ? Pair{primary, primary} : row.step;

  if (row.also == kRecordFirst) reporter.record();
  if (row.message != kNoMessage) {
    auto inserts = reporter.inserts ? reporter.inserts(row.message) : std::vector<Insert>{};
    step = after_logging(step, post(row.message, std::move(inserts)), reporter.if_unlogged);
  }
  if (row.also == kRecord) reporter.record();
  if (row.also == kFailRequest) reporter.anchor.state().failed = true;
  reporter.anchor.raise(row.alert, reporter.entry);
  return step;
}

Pair react(std::span<const Reaction> table, Triple outcome, const Reporter& reporter) {
  if (const Reaction* row = find_reaction(table, outcome)) return react(*row, outcome, reporter);
  return outcome.pair == kOk ? kOk : kSevere;
}

}  // namespace control
