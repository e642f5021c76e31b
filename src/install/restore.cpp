// The restore step: after a failure, takes each entry back by its backup.
//
// The backups are the only copy of the old files, so they are deleted only once every entry is
// back, and then from the first to the last.
#include "control/reaction.h"
#include "install/entries.h"
#include "install/listed_files.h"
#include "install/package_client.h"
#include "install/steps.h"

namespace install {
using namespace control;
using namespace control::alert;
using namespace platform;
namespace {

constexpr std::string_view kName = "QXLACPRP";

// clang-format off
// Of the unpack and of the deletion alike.
constexpr Reaction kNetworkOutcomes[] = {
    // outcome        step pair      message                        alert
    {kSessionEnded,   kPostponed,    Message::server_lost,          kResourceUnavailable.naming_entry()},
    {kSessionGone,    kPostponed,    Message::server_denied_access, kResourceUnavailable.naming_entry()},
    {kNetworkFault,   kSevere,       Message::network_error,        kResourceUnavailable.naming_entry()},
    {kNetworkError,   kPrimaryTwice, Message::unexpected_error,     kNone, kRecord},
};

constexpr Reaction kUnpackOutcomes[] = {
    {kOk,             kOk},
    {kNotFound,       kFailed,       Message::bad_package,          kFileUnavailable.naming_entry()},
    {kFailed,         kFailed,       Message::access_denied,        kFileUnavailable.naming_entry()},
    {kBadPackedFile,  kFailed,       Message::package_not_found,    kFileUnavailable.naming_entry()},
    {kExhausted,      kFailed,       Message::disk_full,            kResourceExhausted},
    {kAnythingElse,   kPrimaryTwice, Message::unexpected_error,     kNone, kRecord},
};

constexpr Reaction kDeleteOutcomes[] = {
    {kOk,             kOk},
    {kNothingFound,   kOk},
    {kNotFound,       kOk},
    {kAccessConflict, kOk},
    {kUnusableSource, kFailed,       Message::drive_not_ready},
    {kExhausted,      kFailed,       Message::disk_full},
    {kIoFailure,      kFailed,       Message::file_error},
    {kWrongBlock,     kSevere,       Message::unexpected_error},
    {kBadParameter,   kSevere,       Message::unexpected_error},
    {kAccessDenied,   kSevere,       Message::unexpected_error},
    {kUnmappedError,  kSevere,       Message::unexpected_error},
    {kAnythingElse,   kSevere,       Message::unexpected_error,     kNone, kRecord},
};

// DelFileServDir posts its own messages.
constexpr Reaction kClearOutcomes[] = {
    {kOk,             kOk},
    {kFailed,         kFailed,       kNoMessage,                    kBadFile.naming_entry()},
    {kNotReady,       kFailed,       kNoMessage,                    kDriveNotReady.naming_entry()},
    {kIoFailure,      kFailed,       kNoMessage,                    kDiskError.naming_entry()},
    {kAccessDenied,   kFailed,       kNoMessage,                    kFileUnavailable.naming_entry()},
    {kNetworkError,   kPostponed},
    {kAnythingElse,   kSevere},
};
// clang-format on

class EntryRestorer {
 public:
  EntryRestorer(Anchor& anchor, const Entry& entry) : anchor_(anchor), entry_(entry) {}

  Pair restore() const {
    // What the restore calls reports under the name that stands in the report block.
    anchor_.enter(kName);
    const KindArea& kind = anchor_.kind();
    const std::string_view backup = entry_.packed_file.view();
    if (entry_.type == EntryType::package && kind.local_target == LocalTarget::given) {
      if (kind.target_side == TargetSide::workstation) {
        const Triple outcome = UnpackPackedFile(backup, target_in(entry_.local_target.whole()));
        return judge(kUnpackOutcomes, {.module = kName, .action = "UNPACK", .values = outcome});
      }
      if (kind.target_side == TargetSide::file_server) {
        const Pair outcome = DelFileServDir(backup, target_in(entry_.file_server_target.whole()));
        return react(kClearOutcomes, outcome, {.anchor = anchor_, .entry = &entry_});
      }
    }
    constexpr Reaction kUnknown[] = {
        {kAnythingElse, kSevere, Message::unexpected_error, kNone, kRecord}};
    return judge(kUnknown, {.module = kName, .action = "RESTORE", .values = kSevere});
  }

  Pair delete_backup() const {
    constexpr machine::Unused<4> kBlockPointer{};  // pointers are dumped as zero
    anchor_.enter(kName);
    return judge(kDeleteOutcomes, {.module = "QXLCSPFD",
                                   .action = "DELETE FILE",
                                   .values = delete_packed_file(anchor_, entry_),
                                   .dump = machine::bytes_of(kBlockPointer)});
  }

 private:
  std::vector<Insert> inserts_of(Message message) const {
    if (message == Message::package_not_found) return {Insert::word(entry_.packed_file.view())};
    if (message == Message::disk_full) return {Insert::drive_of(entry_.local_target.view())};
    return {};
  }

  Pair judge(std::span<const Reaction> table, ErrorRecord call) const {
    call.text = entry_.packed_file.whole();
    call.text_width = ErrorRecord::kMediumText;
    if (call.values.pair == kNetworkError) table = kNetworkOutcomes;
    return react(table, call.values,
                 {.anchor = anchor_,
                  .entry = &entry_,
                  .inserts = [this](Message message) { return inserts_of(message); },
                  .record = [&] { post_error(call); }});
  }

  Anchor& anchor_;
  const Entry& entry_;
};

Pair restore_entries(Anchor& anchor) {
  const StateArea& state = anchor.state();
  // An earlier run that was cut off while it deleted the backups had restored every entry.
  bool may_be_deleted = anchor.resuming && state.backup_discarded != Answer::yes;
  for (std::size_t i = 0; i < anchor.entries.size(); ++i) {
    const Entry& entry = anchor.entries[i];
    if ((may_be_deleted || !state.selected[i]) && packed_file_is_gone(entry)) continue;
    if (state.selected[i]) may_be_deleted = false;
    if (const Pair step = EntryRestorer(anchor, entry).restore(); failed(step)) return step;
  }
  return kOk;
}

}  // namespace

Pair QXLACPRP(Anchor& anchor) {
  const StateArea& state = anchor.state();
  Pair step = state.backup_incomplete ? kOk : restore_entries(anchor);
  if (failed(step)) return step;

  for (std::size_t i = 0; i < anchor.entries.size(); ++i) {
    // This request did not make that backup, and has not used it up.
    if (state.backup_incomplete && !state.selected[i]) continue;
    const Pair deleted = EntryRestorer(anchor, anchor.entries[i]).delete_backup();
    if (failed(deleted)) step = deleted;
  }
  return step;
}

}  // namespace install
