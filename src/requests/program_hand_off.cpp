// The step of an execute request: hands its program over, and in the next run judges the outcome.
#include "control/reaction.h"
#include "install/hand_off/hand_off.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::alert;
using namespace platform;
using install::ExtRecord;
using install::ExtResult;
using machine::Error;
namespace {

// The program's name and its parameters together, without the blank between them.
constexpr std::size_t kLongestCommand = 108;
constexpr std::string_view kBatchExtension = "BAT";

constexpr Outcomes with_server_lost(Pair pair) { return {pair, Error::network_path_not_found}; }

// clang-format off
constexpr Reaction kOutcomes[] = {
    // outcome                         step pair   message                          alert
    {kOk,                              kOk},
    {kFailed,                          kFailed,    Message::program_failed,         kProgramFailed.bare()},
    {with_server_lost(kNotFound),      kPostponed, Message::server_denied_access,   kResourceUnavailable.bare()},
    {with_server_lost(kProgramNotRun), kPostponed, Message::server_denied_access,   kResourceUnavailable.bare()},
    {with_server_lost(kPathNotFound),  kPostponed, Message::server_denied_access,   kResourceUnavailable.bare()},
    {kNotFound,                        kFailed,    Message::execute_not_found,      kProgramNotFound.bare()},
    {kProgramNotRun,                   kFailed,    Message::execute_not_found,      kProgramNotFound.bare()},
    {kPathNotFound,                    kSevere,    Message::execute_path_not_found, kProgramNotFound.bare()},
    {kExhausted,                       kFailed,    Message::out_of_memory,          kNoRoom.bare()},
    {kWrongProgramType,                kFailed,    Message::execute_not_runnable,   kProgramFailed.bare()},
    {any_of(severity::kBadRequest),    kSevere,    Message::unexpected_error},
    {kAnythingElse,                    kSevere,    Message::unexpected_error,       kNone, kRecord},
};
constexpr Reaction kNameRefused =
    {kAnythingElse,                    kFailed,    Message::execute_not_runnable,   kProgramFailed.bare()};
// clang-format on

const Reaction& reaction_to(const ExtResult& result) {
  const Reaction& row = *find_reaction(kOutcomes, result.status);
  const bool refused = result.runner_message == Message::program_name_refused;
  return refused && row.message == Message::execute_not_found ? kNameRefused : row;
}

// A name that is too short for an extension stays as it is, and the runner refuses it.
std::string name_to_run(const ProgramRecord& program) {
  std::string name(program.program.view());
  if (program.run_batch_file && name.size() >= kBatchExtension.size()) {
    name.replace(name.size() - kBatchExtension.size(), kBatchExtension.size(), kBatchExtension);
  }
  return name;
}

std::string_view parameters_for(std::string_view name, const KindArea& kind) {
  std::string_view parameters = kind.parameters.whole();
  parameters = parameters.substr(0, parameters.find_last_not_of(' ') + 1);
  return parameters.substr(0, kLongestCommand - std::min(kLongestCommand, name.size()));
}

Pair report(Anchor& anchor, const Reaction& row, Triple status, std::string_view name) {
  const auto inserts = [&](Message message) -> std::vector<Insert> {
    switch (message) {
      case Message::execute_not_runnable: return {Insert::name_parts(anchor.header->name.whole())};
      case Message::program_failed: return {Insert::word(name), Insert::hex(status.auxiliary)};
      default: return {};
    }
  };
  const auto record = [&] { LogError("QXLACPZI", "QXLCCCSP", "EXECUTE A PROC", "", status); };
  return react(row, status, {.anchor = anchor, .inserts = inserts, .record = record});
}

}  // namespace

Pair QXLACPZI(ProgramRecord& program, Anchor& anchor) {
  program.result = 0;
  const std::string name = name_to_run(program);
  ExtRecord job = install::new_ext_record(install::ExtMode::execute, *anchor.config);
  // Cut short, it would be the name of something else.
  if (!job.program.assign(name)) return report(anchor, kNameRefused, kFailed, name);
  job.parameters.fill(parameters_for(name, anchor.kind()));

  const ExtResult result = install::QXLCCCSP(anchor, job);
  program.result = result.value;
  return report(anchor, reaction_to(result), result.status, name);
}

}  // namespace requests
