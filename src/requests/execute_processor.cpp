// The execute processor. A request takes two runs, which both begin in the same state: the first
// hands the program to the runner and ends, and the second finds its outcome.
#include "control/fields.h"
#include "control/processor.h"
#include "install/hand_off/record_file.h"
#include "install/steps.h"
#include "requests/file_outcomes.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::execute_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPZM";
constexpr u32 kResultOffset = kProgramRecordOffset + offsetof(ProgramRecord, result);

// The answer of the program's step when the request file takes no more writes.
constexpr Pair kFileUnusable{severity::kSevere, 0xFFFF};

struct Run {
  ProgramRecord program{};
  bool result_in_play = false;  // its write has begun, and no failure has been put down to it yet
} this_run;

// While the result is in play, these go before the usual rows.
constexpr Alert kFile = alert::kBadFile.naming_request();
// clang-format off
constexpr Reaction kResultOutcomes[] = {
    // outcome        step pair message                          alert         also
    {kAlreadyExists,  kFailed, Message::result_word_refused,     kFile.bare()},
    {kNotFound,       kFailed, Message::result_word_not_written, kFile,        kFailRequest},
    {kPathNotFound,   kFailed, Message::result_word_not_written, kFile,        kFailRequest},
    {kAccessConflict, kFailed, Message::result_word_not_written, kFile,        kFailRequest},
};
// clang-format on

Pair judge(Anchor& anchor, Call call) {
  const Triple outcome = anchor.file.result;
  const Reaction* row = this_run.result_in_play ? find_reaction(kResultOutcomes, outcome) : nullptr;
  if (row != nullptr) this_run.result_in_play = false;
  if (row == nullptr) row = &request_file_reaction(anchor);

  const Pair step = react_to_file_call(anchor, *row, anchor.request_path, [&] {
    LogError(kName, call.module, call.action, anchor.request_path, outcome);
  });
  return step == kSevere && row->also != kFailRequest ? kFileUnusable : step;
}

Pair write_back(Anchor& anchor) { return write_areas(anchor, judge); }

Pair run_and_store_result(Anchor& anchor) {
  const Pair ran = QXLACPZI(this_run.program, anchor);
  this_run.result_in_play = true;
  const Pair stored =
      write_piece(anchor, kResultOffset, machine::bytes_of(this_run.program.result), judge,
                  {"QXLACPZM", kMoveCall.action}, {kWriteCall.module, kMoveCall.action});

  if (stored == kOk) return ran;
  if (stored == kFileUnusable) return stored;
  // A result that the server will not see is severe, unless the run has gone wrong anyway.
  const bool gone_wrong =
      ran == kPostponed || ran == kFailed || ran == kNotFound || ran == kProgramNotRun;
  return stored == kFailed && gone_wrong ? ran : kSevere;
}

// clang-format off
constexpr State kStates[] = {
    {start,        nullptr,              kName},
    {run_program,  run_and_store_result, "QXLCCPZI"},
    {final_status, install::QXLCCPSS,    "QXLACPSC"},
    {close_out,    install::QXLCCPEC,    "QXLACPEC"},
};

constexpr Transition kTransitions[] = {
    // state       answer          condition next        effect
    {start,        kOk,            always, run_program},

    {run_program,  kOk,            always, final_status},
    {run_program,  kPostponed,     always, kPostpone},
    {run_program,  kFailed,        always, final_status, fail},
    {run_program,  kNotFound,      always, final_status, fail},
    {run_program,  kProgramNotRun, always, final_status, fail},
    {run_program,  kSevere,        always, final_status, fail_severely},
    {run_program,  kFileUnusable,  always, kAbort},

    {final_status, kOk,            always, close_out},
    {final_status, kPostponed,     always, kPostpone},
    {final_status, kSevere,        always, kAbort},

    {close_out,    kOk,            always, kFinish},
    {close_out,    kPostponed,     always, kPostpone},
    {close_out,    kSevere,        always, kAbort},
};
// clang-format on

bool needs_program(const Anchor& anchor) {
  return anchor.state().state == start || anchor.state().state == run_program;
}

// Without the whole record there is nothing to run, and nothing to report on.
Pair read_program_record(Anchor& anchor) {
  if (!needs_program(anchor)) return kOk;
  if (anchor.file.seek(anchor.request_handle, kProgramRecordOffset) == kOk) {
    anchor.file.read(anchor.request_handle, machine::bytes_of(this_run.program));
  }
  const Triple outcome = anchor.file.result;
  if (judge(anchor, kMoveCall) == kOk) return kOk;
  return kSessionEnded.include(outcome) || kSessionGone.include(outcome) ? kPostponed : kSevere;
}

void record(Anchor& /*anchor*/, const Surprise& surprise, std::string_view action) {
  LogError(kName, surprise.module, action, " ", kSevere);
}

Pair remap(Anchor& anchor);

constexpr Processor kExecute{.name = kName,
                             .states = kStates,
                             .transitions = kTransitions,
                             .attach = Processor::Attach::in_any_state,
                             .begin = read_program_record,
                             .remap = remap,
                             .write_back = write_back,
                             .bad_state_action = "UNEXP FSM STATUS",
                             .bad_answer_action = "UNEXPECTED RC",
                             .record = record};

// The program lies on the file server.
Pair remap(Anchor& anchor) {
  if (!needs_program(anchor)) return kOk;
  auto& program = this_run.program.program;
  const auto name =
      ReplacePrefix(program.view(), FieldToString(anchor.header->file_server_path.whole()),
                    anchor.config->fileserv_drive);
  if (name && program.assign(*name)) return kOk;
  return report(kExecute, anchor, {Surprise::Kind::remap, "QXLCCCHS"});
}

}  // namespace

Pair QXLCCPZM(Anchor& anchor) {
  this_run = {};
  const Pair result = run(kExecute, anchor);
  install::release_ext_record(anchor.config->program_directory, result == kPostponed);
  return result;
}

}  // namespace requests
