// The remove processor. When the undo fails, the packed files stay for another try.
#include "control/fields.h"
#include "control/processor.h"
#include "requests/file_outcomes.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::remove_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPRM";

// clang-format off
constexpr State<Anchor> kStates[] = {
    // state              step      label       answers
    {undo,                QXLACPR4, "QXLCCPR1"},
    {delete_packed_files, QXLACPRB, "QXLCCPRB", {kOk, kPostponed, kSevere}},
};

constexpr Transition kTransitions[] = {
    // state              answer      condition next               effect
    {undo,                kOk,        always, delete_packed_files},
    {undo,                kPostponed, always, kPostpone},
    {undo,                kFailed,    always, final_status,        fail},
    {undo,                kSevere,    always, final_status,        fail_severely},

    {delete_packed_files, kOk,        always, final_status},
    {delete_packed_files, kPostponed, always, kPostpone},
    {delete_packed_files, kSevere,    always, final_status,        fail_severely},
};
// clang-format on

void post_record(Call call, Triple values, std::string_view text, Piece dump) {
  post_error({.module = call.module,
              .action = call.action,
              .nul_after_action = true,
              .values = values,
              .text = text,
              .text_width = ErrorRecord::kLongText,
              .text_pad = '\0',
              .dump = std::move(dump)});
}

Pair judge(Anchor& anchor, Call call, Triple outcome) {
  const Reaction& row = request_file_reaction(outcome);
  return react_to_file_call(anchor, row, outcome, anchor.request_path, [&] {
    anchor.file.caller.fill(kName);
    post_record(call, outcome, anchor.request_path, image(anchor.file));
  });
}

void record(Anchor& anchor, const Surprise& surprise, std::string_view action) {
  const le16& state = anchor.state().state;
  const le16 answer[] = {surprise.answer.primary, surprise.answer.secondary};
  const bool shows_state =
      surprise.kind == Surprise::Kind::state ||
      (surprise.kind == Surprise::Kind::answer && state == delete_packed_files);
  post_record({surprise.module, action}, kSevere, "",
              shows_state ? machine::bytes_of(state) : machine::bytes_of(answer));
}

constexpr Records kRecords{"UNEXP FSM STATUS", "UNEXPECTED RC", record};

// The packed files lie beside the request files.
Pair remap(Anchor& anchor) {
  for (Entry& entry : anchor.entries) {
    const std::string name = relocated(entry.packed_file.whole(), anchor.config->reqreply_drive);
    if (!entry.packed_file.assign(name)) {
      return report(kRecords, anchor, {Surprise::Kind::remap, "QXLCCCHS", kFailed});
    }
  }
  return kOk;
}

constexpr Processor<Anchor> kRemove{
    .name = kName,
    .table = {kStates, kTransitions, {final_status, close_out, "QXLACPSC", "QXLACPEC"}},
    .attach = Attach::in_any_state,
    .remap = remap,
    .write_back = {.judge = judge},
    .records = kRecords};

}  // namespace

Pair QXLCCPRM(Anchor& anchor) { return run(kRemove, anchor); }

}  // namespace requests
