// The install processor. Its roads, by state:
//
//   check_space - [back_up] - install_entries - [discard_backup] - run_programs - final_status
//
// A failure after a backup was taken leads through `restore` to the final status. A severe one
// leads there directly, and leaves the backups for an operator.
#include "control/processor.h"

#include "control/fields.h"
#include "dbcs/text.h"
#include "install/hand_off/record_file.h"
#include "install/steps.h"

namespace install {
using namespace control;
using namespace control::install_state;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLCCPIS";

// A kOk from check_space has three rows, one for each of these modes, with no catch-all behind
// them. A BackupMode added later would need a predicate and a row of its own.
bool backup_required(const RequestHeader& h) { return h.kind.backup_mode == BackupMode::required; }
bool backup_optional(const RequestHeader& h) { return h.kind.backup_mode == BackupMode::attempted; }
bool backup_unwanted(const RequestHeader& h) { return h.kind.backup_mode == BackupMode::none; }
bool has_backup(const RequestHeader& h) { return h.state.backup_taken == Answer::yes; }
bool has_no_backup(const RequestHeader& h) { return h.state.backup_taken == Answer::no; }
// The row with this condition stands above the always row for the same answer; below it, the
// backup would not get discarded.
bool backup_is_spent(const RequestHeader& h) { return has_backup(h) && h.kind.discards_backup(); }

// The no is written to backup_discarded here only when the backup is to be kept. Otherwise it is
// left alone until discard_backup succeeds and note_discard sets it to yes.
void note_backup(Anchor& anchor) {
  anchor.state().backup_taken = Answer::yes;
  if (anchor.kind().backup_disposal == BackupDisposal::keep) {
    anchor.state().backup_discarded = Answer::no;
  }
}
// After an attempted backup has failed, the no written here makes has_no_backup hold, so a later
// kFailed goes to the final status instead of to restore.
void note_no_backup(Anchor& anchor) {
  anchor.state().backup_taken = Answer::no;
  anchor.state().backup_discarded = Answer::no;
}
// A required backup that fails goes to restore although backup_taken says no. The incomplete flag
// tells this case from an attempted backup that failed, which sets the same two answers but not
// the flag.
void fail_backup(Anchor& anchor) {
  fail(anchor);
  note_no_backup(anchor);
  anchor.state().backup_incomplete = true;
}
// Each road into restore has already run fail(), so a good restore records only that it was done
// and does not lift the failure.
void note_restore(Anchor& anchor) { anchor.state().restored = Answer::yes; }
void fail_restore(Anchor& anchor) {
  fail(anchor);
  anchor.state().restored = Answer::no;
}
void note_discard(Anchor& anchor) { anchor.state().backup_discarded = Answer::yes; }
void fail_programs(Anchor& anchor) {
  fail(anchor);
  anchor.raise(alert::kResourceUnavailable);
}

// A postponed backup comes through here again when the request is resumed, so the mark of the
// earlier try is set back to 0 before QXLACPB1 runs.
Pair mark_and_back_up(Anchor& anchor) {
  anchor.header->backup_mark = 0;
  return QXLACPB1(anchor);
}

// clang-format off
constexpr State<Anchor> kStates[] = {
    // state          step              label       answers
    {check_space,     QXLCCPCC,         "QXLCCPCC", {kOk, kFailed, kSevere}},
    {back_up,         mark_and_back_up, "QXLACPB1"},
    {install_entries, QXLACPI1,         "QXLACPI1"},
    {restore,         QXLACPRP,         "QXLACPRP"},
    {discard_backup,  QXLACPAP,         "QXLACPAP", {kOk, kPostponed, kSevere}},
    {run_programs,    QXLCCPEI,         "QXLCCPEI"},
};

// When programs fail after a backup, run_programs with kFailed and has_backup goes to restore and
// runs fail_programs; restore with kOk then goes to final_status and runs note_restore. An answer
// that a step lists in kStates needs a row here: check_space lists no kPostponed and
// discard_backup no kFailed, so those rows are absent.
constexpr Transition kTransitions[] = {
    // state          answer      condition        next             effect
    {check_space,     kOk,        backup_required, back_up},
    {check_space,     kOk,        backup_optional, back_up},
    {check_space,     kOk,        backup_unwanted, install_entries},
    {check_space,     kFailed,    always,          final_status,    fail},
    {check_space,     kSevere,    always,          final_status,    fail_severely},

    {back_up,         kOk,        always,          install_entries, note_backup},
    {back_up,         kPostponed, always,          kPostpone},
    {back_up,         kFailed,    backup_optional, install_entries, note_no_backup},
    {back_up,         kFailed,    backup_required, restore,         fail_backup},
    {back_up,         kSevere,    always,          final_status,    fail_severely},

    {install_entries, kOk,        backup_is_spent, discard_backup},
    {install_entries, kOk,        always,          run_programs},
    {install_entries, kPostponed, always,          kPostpone},
    {install_entries, kFailed,    has_backup,      restore,         fail},
    {install_entries, kFailed,    has_no_backup,   final_status,    fail},
    {install_entries, kSevere,    always,          final_status,    fail_severely},

    {restore,         kOk,        always,          final_status,    note_restore},
    {restore,         kPostponed, always,          kPostpone},
    {restore,         kFailed,    always,          final_status,    fail_restore},
    {restore,         kSevere,    always,          final_status,    fail_severely},

    {discard_backup,  kOk,        always,          run_programs,    note_discard},
    {discard_backup,  kPostponed, always,          kPostpone},
    {discard_backup,  kSevere,    always,          final_status,    fail_severely},

    {run_programs,    kOk,        always,          final_status},
    {run_programs,    kPostponed, always,          kPostpone},
    {run_programs,    kFailed,    has_backup,      restore,         fail_programs},
    {run_programs,    kFailed,    has_no_backup,   final_status,    fail_programs},
    {run_programs,    kSevere,    always,          final_status,    fail_severely},
};

// Holds for writing alone. The same kExhausted from another call has no row of its own in
// kWriteBackOutcomes and falls to kAnythingElse.
constexpr Reaction kWhileWriting[] = {
    {kExhausted,     kSevere,    Message::disk_full,        {}, kRecord},
};
// The kAnythingElse row has to stay, and stay last. It takes whatever the others leave, which is
// why MapWriteResult can use the row it finds without testing for null.
constexpr Reaction kWriteBackOutcomes[] = {
    // outcome       step pair   message
    {kOk,            kOk},
    {kSessionEnded,  kPostponed, Message::server_lost},
    {kSessionGone,   kPostponed, Message::server_denied_access},
    {kNetworkFault,  kSevere,    Message::network_error},
    {kIoFailure,     kSevere,    Message::file_error},
    {kWrongBlock,    kSevere,    Message::unexpected_error},
    {kBadParameter,  kSevere,    Message::unexpected_error},
    {kAccessDenied,  kSevere,    Message::unexpected_error},
    {kUnmappedError, kSevere,    Message::unexpected_error},
    {kAnythingElse,  kSevere,    Message::unexpected_error, {}, kRecord},
};
// clang-format on

Pair MapWriteResult(Anchor& anchor, Call call, Triple outcome) {
  const bool writing = call.module == kWriteCall.module;
  const Reaction* row = writing ? find_reaction(kWhileWriting, outcome) : nullptr;
  if (row == nullptr) row = find_reaction(kWriteBackOutcomes, outcome);

  return react_to_file_call(anchor, *row, outcome, anchor.request_path, [&] {
    const bool named = anchor.state().name_file_in_records;
    post_error({.module = call.module,
                .action = call.action,
                .values = outcome,
                .text = named ? std::string_view(anchor.request_path) : "",
                .text_pad = named ? '\0' : ' ',
                .dump = image(anchor.file)});
  });
}

// A surprise of kind answer is recorded with the pair that came as the answer; for the other kinds
// kSevere is recorded.
void PostErrorRecord(Anchor& anchor, const Surprise& surprise, std::string_view action) {
  anchor.enter(kName);
  post_error({.module = surprise.module,
              .action = action,
              .nul_after_action = surprise.kind == Surprise::Kind::remap,
              .values = surprise.kind == Surprise::Kind::answer ? surprise.answer : kSevere});
}

// A request resumed in run_programs may still have to collect its outcome, so its record is
// spared.
Pair begin(Anchor& anchor) {
  // What the runner left for an earlier request must not pass for one of this one's outcomes.
  if (anchor.state().state != run_programs) DeleteExtRecord(anchor.config->program_directory);
  // The kind area is never written back, so every run has to settle this anew.
  LocalTarget& target = anchor.kind().local_target;
  // The install step's install_target tests for given alone, so an implied target left as it is
  // would fall back to the change file's default.
  if (target == LocalTarget::implied) target = LocalTarget::given;
  return kOk;
}

constexpr Records kRecords{"FSM STATE CHECK", "FSM STATE CHECK", PostErrorRecord};

// The request or its END copy would be written over such a backup, and the install would succeed
// with nothing to go back to.
bool is_the_requests_own(const Anchor& anchor, const std::string& backup) {
  // Request ab12 gives \AB12, so a backup D:\AB12.CLI is refused and D:\XAB12.CLI is not: the
  // leading backslash makes the whole file name count.
  const std::string own = '\\' + dbcs::to_upper(anchor.request_name);
  return backup.ends_with(own + ".CLI") || backup.ends_with(own + ".END");
}

// Backups live beside the request files, and change files on the file server.
Pair RemapEntryNames(Anchor& anchor) {
  const CUST_TBL& config = *anchor.config;
  const std::string server_path = FieldToString(anchor.header->file_server_path.whole());
  for (Entry& entry : anchor.entries) {
    const std::string backup = relocated(entry.packed_file.whole(), config.reqreply_drive + '\\');
    const std::string given = FieldToString(entry.change_file.whole());
    const auto change_file = ReplacePrefix(given, server_path, config.fileserv_drive);
    if (!change_file) post(Message::not_on_file_server, Insert::word(dbcs::to_upper(given)));

    // The missing change file has to be tested first, since *change_file is read further along the
    // chain. That case has its own message from above; a backup that is the request's own file, or
    // a name that its field does not take, goes straight to the report.
    if (!change_file || is_the_requests_own(anchor, backup) ||
        !entry.change_file.assign(*change_file) || !entry.packed_file.assign(backup)) {
      return report(kRecords, anchor, {Surprise::Kind::remap, "QXLCCCHS"});
    }
  }
  return kOk;
}

// The states final_status and close_out have no rows in kStates; they come in with the third part
// of the table.
constexpr Processor<Anchor> kInstall{
    .name = kName,
    .table = {kStates, kTransitions, {final_status, close_out, "QXLCCPSS", "QXLCCPEC"}},
    .attach = Attach::in_a_known_state,
    .begin = begin,
    .remap = RemapEntryNames,
    .write_back = {.judge = MapWriteResult, .backup_mark = true, .signs_blocks = true},
    .records = kRecords};

}  // namespace

Pair QXLCCPIS(Anchor& anchor) { return run(kInstall, anchor); }

}  // namespace install
