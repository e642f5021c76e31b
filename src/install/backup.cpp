// The backup step: packs what each selected entry will replace. No target has been touched yet, so
// the step can be repeated from its start.
#include "control/reaction.h"
#include "install/entries.h"
#include "install/package_client.h"
#include "install/steps.h"

namespace install {
using namespace control;
using namespace control::alert;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLACPB1";

// clang-format off
constexpr Reaction kBackupOutcomes[] = {
    // outcome       step pair   message                        alert
    {kOk,            kOk},
    {kFailed,        kFailed,    Message::bad_file_name,        kCannotProceed},
    {kBadTarget,     kFailed,    Message::target_unusable,      kCannotProceed},
    {kExhausted,     kFailed,    Message::no_room_for_backup,   kResourceExhausted},
    {kTargetRefused, kFailed,    Message::file_in_use,          kCannotProceed},
    {kSessionEnded,  kPostponed, Message::server_not_answering, kResourceUnavailable},
    {kNetworkError,  kPostponed, Message::server_denied_access, kResourceUnavailable},
    {kIoFailure,     kFailed,    Message::file_error,           kDiskError},
    {kWrongBlock,    kSevere,    Message::unexpected_error},
    {kUnmappedError, kSevere,    Message::unexpected_error},
    {kAnythingElse,  kSevere,    Message::unexpected_error,     kNone, kRecord},
};

constexpr Reaction kDeleteOutcomes[] = {
    {kOk,                            kOk},
    {kNothingFound,                  kOk},
    {kNotFound,                      kOk},
    {kSessionEnded,                  kPostponed, Message::server_not_answering},
    {kNetworkError,                  kPostponed, Message::server_denied_access},
    {any_of(severity::kConditional), kSevere,    Message::unexpected_error},
    {kAnythingElse,                  kSevere,    Message::unexpected_error, kNone, kRecordFirst},
};
// clang-format on

std::string backup_target(const KindArea& kind, const Entry& entry) {
  switch (kind.target_side) {
    case TargetSide::file_server: return target_in(entry.file_server_target.whole());
    case TargetSide::workstation: return target_in(entry.local_target.whole());
  }
  return {};
}

std::vector<Insert> inserts_of(Message message, const Entry& entry) {
  const Insert name = Insert::name_parts(entry.name.whole());
  switch (message) {
    case Message::bad_file_name: return {name, Insert::drive_of(entry.local_target.view())};
    case Message::no_room_for_backup: return {Insert::drive_of(entry.packed_file.view())};
    case Message::file_in_use: return {name, Insert::word("")};
    default: return {};
  }
}

Pair QXLACPB2(const Entry& entry, Anchor& anchor) {
  // Without a target the service would back up whatever directory is current. The service itself
  // never answers that its target is bad.
  const std::string target = backup_target(anchor.kind(), entry);
  const Triple outcome = target.empty()
                             ? kBadTarget
                             : QXLACCBI(entry.change_file.view(), entry.packed_file.view(), target);

  set_component("QXLACPB2");
  const auto record = [&] {
    post_error({.module = "QXLACCBI",
                .action = "BACKUP BUILDER",
                .values = outcome,
                .text = entry.change_file.whole(),
                .text_width = ErrorRecord::kMediumText});
  };
  return react(kBackupOutcomes, outcome,
               {.anchor = anchor,
                .inserts = [&](Message message) { return inserts_of(message, entry); },
                .record = record,
                .if_unlogged = IfUnlogged::severe});
}

// Half a set of backups undoes nothing. Answers kFailed, unless deleting them fails in its turn.
Pair delete_backups(Anchor& anchor, const std::vector<const Entry*>& attempted) {
  anchor.enter(kName);
  const Reporter reporter{.anchor = anchor,
                          .inserts = [](Message) { return std::vector{Insert::word(kName)}; },
                          .record = [&] { post_error(RecordCode::block, {image(anchor.file)}); }};
  Pair step = kFailed;
  for (const Entry* entry : attempted) {
    const Pair deleted = react(kDeleteOutcomes, delete_packed_file(anchor, *entry), reporter);
    if (deleted == kSevere) return kSevere;
    if (failed(deleted)) step = deleted;
  }
  return step;
}

}  // namespace

Pair QXLACPB1(Anchor& anchor) {
  std::vector<const Entry*> attempted;
  for (std::size_t i = 0; i < anchor.entries.size(); ++i) {
    if (!anchor.state().selected[i]) continue;
    const Entry& entry = anchor.entries[i];
    if (entry.type != EntryType::package) {
      set_component(kName);
      post(Message::unexpected_error, Insert::word(kName));
      return kSevere;
    }
    attempted.push_back(&entry);
    const Pair step = QXLACPB2(entry, anchor);
    if (failed(step)) return step == kFailed ? delete_backups(anchor, attempted) : step;
  }
  return kOk;
}

}  // namespace install
