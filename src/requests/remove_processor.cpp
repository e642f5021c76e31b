// The remove processor. When the undo fails, the packed files stay for another try.
#include "control/fields.h"
#include "control/processor.h"
#include "install/steps.h"
#include "requests/file_outcomes.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::remove_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPRM";

// clang-format off
constexpr State kStates[] = {
    {undo,                QXLACPR4,          "QXLCCPR1"},
    {delete_packed_files, QXLACPRB,          "QXLCCPRB"},
    {final_status,        install::QXLCCPSS, "QXLACPSC"},
    {close_out,           install::QXLCCPEC, "QXLACPEC"},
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

    {final_status,        kOk,        always, close_out},
    {final_status,        kPostponed, always, kPostpone},
    {final_status,        kSevere,    always, kAbort},

    {close_out,           kOk,        always, kFinish},
    {close_out,           kPostponed, always, kPostpone},
    {close_out,           kSevere,    always, kAbort},
};
// clang-format on

void post_record(Call call, Triple values, std::string_view text, Piece dump) {
  post_error({.module = call.module,
              .action = std::string(call.action) + '\0',
              .values = values,
              .text = text,
              .text_width = ErrorRecord::kLongText,
              .text_pad = '\0',
              .dump = std::move(dump)});
}

Pair judge(Anchor& anchor, Call call) {
  return react_to_file_call(anchor, request_file_reaction(anchor), anchor.request_path, [&] {
    anchor.file.caller.fill(kName);
    post_record(call, anchor.file.result, anchor.request_path, image(anchor.file));
  });
}

Pair write_back(Anchor& anchor) { return write_areas(anchor, judge); }

void record(Anchor& anchor, const Surprise& surprise, std::string_view action) {
  const le16& state = anchor.state().state;
  const le16 answer[] = {surprise.answer.primary, surprise.answer.secondary};
  const bool shows_state =
      surprise.kind == Surprise::Kind::state ||
      (surprise.kind == Surprise::Kind::answer && state == delete_packed_files);
  post_record({surprise.module, action}, kSevere, "",
              shows_state ? machine::bytes_of(state) : machine::bytes_of(answer));
}

Pair remap(Anchor& anchor);

constexpr Processor kRemove{.name = kName,
                            .states = kStates,
                            .transitions = kTransitions,
                            .attach = Processor::Attach::in_any_state,
                            .begin = nullptr,
                            .remap = remap,
                            .write_back = write_back,
                            .bad_state_action = "UNEXP FSM STATUS",
                            .bad_answer_action = "UNEXPECTED RC",
                            .record = record};

// The packed files lie beside the request files.
Pair remap(Anchor& anchor) {
  for (Entry& entry : anchor.entries) {
    const std::string name = relocated(entry.packed_file.whole(), anchor.config->reqreply_drive);
    if (!entry.packed_file.assign(name)) {
      return report(kRemove, anchor, {Surprise::Kind::remap, "QXLCCCHS", kFailed});
    }
  }
  return kOk;
}

}  // namespace

Pair QXLCCPRM(Anchor& anchor) { return run(kRemove, anchor); }

}  // namespace requests
