// The execute processor. A request takes two runs, which both begin in the same state: the first
// hands the program to the runner and ends, and the second finds its outcome.
#include "control/fields.h"
#include "control/processor.h"
#include "install/hand_off/record_file.h"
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

// What a run keeps to itself.
struct ProgramRun {
  Anchor& anchor;
  ProgramRecord program{};
  bool result_in_play = false;  // its write has begun, and no failure has been put down to it yet
};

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

Pair judge(ProgramRun& run, Call call, Triple outcome) {
  Anchor& anchor = run.anchor;
  const Reaction* result_row =
      run.result_in_play ? find_reaction(kResultOutcomes, outcome) : nullptr;
  // Only one failure is put down to the result.
  if (result_row != nullptr) run.result_in_play = false;
  const Reaction& row = result_row != nullptr ? *result_row : request_file_reaction(outcome);

  const Pair step = react_to_file_call(anchor, row, outcome, anchor.request_path, [&] {
    LogError(kName, call.module, call.action, anchor.request_path, outcome);
  });
  return step == kSevere && row.also != kFailRequest ? kFileUnusable : step;
}

Pair run_and_store_result(ProgramRun& run) {
  Anchor& anchor = run.anchor;
  const Pair ran = QXLACPZI(run.program, anchor);
  run.result_in_play = true;
  const Judge judge_result = [&](Anchor& /*anchor*/, Call call, Triple outcome) {
    return judge(run, call, outcome);
  };
  const Pair stored =
      write_piece(anchor, kResultOffset, machine::bytes_of(run.program.result), judge_result,
                  {"QXLACPZM", kMoveCall.action}, {kWriteCall.module, kMoveCall.action});

  if (stored == kOk) return ran;
  if (stored == kFileUnusable) return stored;
  // A result that the server will not see is severe, unless the run has gone wrong anyway.
  const bool gone_wrong =
      ran == kPostponed || ran == kFailed || ran == kNotFound || ran == kProgramNotRun;
  return stored == kFailed && gone_wrong ? ran : kSevere;
}

// clang-format off
constexpr State<ProgramRun> kStates[] = {
    // state      step                  label       answers
    {start,       nullptr,              kName,      {kOk}},
    {run_program, run_and_store_result, "QXLCCPZI", {kOk, kPostponed, kFailed, kNotFound,
                                                     kProgramNotRun, kSevere, kFileUnusable}},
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
};
// clang-format on

bool needs_program(const Anchor& anchor) {
  return anchor.state().state == start || anchor.state().state == run_program;
}

// Without the whole record there is nothing to run, and nothing to report on.
Pair read_program_record(ProgramRun& run) {
  Anchor& anchor = run.anchor;
  if (!needs_program(anchor)) return kOk;
  if (anchor.file.seek(anchor.request_handle, kProgramRecordOffset) == kOk) {
    anchor.file.read(anchor.request_handle, machine::bytes_of(run.program));
  }
  const Triple outcome = anchor.file.result;
  if (judge(run, kMoveCall, outcome) == kOk) return kOk;
  return kSessionEnded.include(outcome) || kSessionGone.include(outcome) ? kPostponed : kSevere;
}

void record(Anchor& /*anchor*/, const Surprise& surprise, std::string_view action) {
  LogError(kName, surprise.module, action, " ", kSevere);
}

constexpr Records kRecords{"UNEXP FSM STATUS", "UNEXPECTED RC", record};

// The program lies on the file server.
Pair remap(ProgramRun& run) {
  Anchor& anchor = run.anchor;
  if (!needs_program(anchor)) return kOk;
  auto& program = run.program.program;
  const auto name =
      ReplacePrefix(program.view(), FieldToString(anchor.header->file_server_path.whole()),
                    anchor.config->fileserv_drive);
  if (name && program.assign(*name)) return kOk;
  return report(kRecords, anchor, {Surprise::Kind::remap, "QXLCCCHS"});
}

constexpr Processor<ProgramRun> kExecute{
    .name = kName,
    .table = {kStates, kTransitions, {final_status, close_out, "QXLACPSC", "QXLACPEC"}},
    .attach = Attach::in_any_state,
    .begin = read_program_record,
    .remap = remap,
    .write_back = {.judge = judge},
    .records = kRecords};

}  // namespace

Pair QXLCCPZM(Anchor& anchor) {
  ProgramRun program_run{anchor};
  const Pair result = run(kExecute, program_run);
  install::release_ext_record(anchor.config->program_directory, result == kPostponed);
  return result;
}

}  // namespace requests
