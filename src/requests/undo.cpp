// The first step of a remove request: unpacks each entry's backup over its target, or clears a
// trial product away. The packed files stay until the next step, so this one can be repeated.
#include "control/directories.h"
#include "control/reaction.h"
#include "install/drives.h"
#include "install/entries.h"
#include "install/listed_files.h"
#include "install/package_client.h"
#include "requests/steps.h"

namespace requests {
using namespace control;
using namespace control::alert;
using namespace platform;
using install::target_in;
namespace {

constexpr std::string_view kName = "QXLACPR4";

// clang-format off
constexpr Reaction kUnpackOutcomes[] = {
    // outcome       step pair      message                        alert
    {kOk,            kOk},
    {kNotPacked,     kFailed,       Message::bad_package,          kFileUnavailable.naming_first_entry()},
    {kNotFound,      kFailed,       Message::bad_package,          kFileUnavailable.naming_first_entry()},
    {kFailed,        kFailed,       Message::access_denied,        kFileUnavailable.naming_first_entry()},
    {kBadPackedFile, kFailed,       Message::package_not_found,    kFileUnavailable.naming_first_entry()},
    {kExhausted,     kFailed,       Message::disk_full,            kResourceExhausted},
    {kIoFailure,     kFailed,       Message::file_error,           kDiskError.naming_first_entry()},
    {kSessionEnded,  kPostponed,    Message::server_lost,          kResourceUnavailable.naming_first_entry()},
    {kSessionGone,   kPostponed,    Message::server_denied_access, kResourceUnavailable.naming_first_entry()},
    {kNetworkFault,  kSevere,       Message::network_error},
    {kNetworkError,  kSevere,       Message::unexpected_error,     kNone, kRecord},
    {kAnythingElse,  kPrimaryTwice, Message::unexpected_error,     kNone, kRecord},
};

// DelFileServDir posts its own messages.
constexpr Reaction kClearOutcomes[] = {
    {kOk,            kOk},
    {kFailed,        kFailed,       kNoMessage,                    kBadFile.naming_first_entry()},
    {kNotReady,      kFailed,       kNoMessage,                    kDriveNotReady.naming_first_entry()},
    {kExhausted,     kFailed,       kNoMessage,                    kResourceExhausted},
    {kNetworkError,  kPostponed,    kNoMessage,                    kResourceUnavailable.naming_first_entry()},
    {kIoFailure,     kFailed,       kNoMessage,                    kDiskError.naming_first_entry()},
    {kWrongBlock,    kFailed,       kNoMessage,                    kCannotProceed.naming_first_entry()},
    {kAccessDenied,  kFailed,       kNoMessage,                    kFileUnavailable.naming_first_entry()},
    {kAnythingElse,  kSevere},
};
// clang-format on

constexpr install::SpaceReports kSpaceReports{Message::not_enough_space_to_undo, kResourceExhausted,
                                              [](Error, Piece needs) {
                                                post_error({.module = "QXLCCCQD",
                                                            .action = "GetFreeSpace",
                                                            .values = kSevere,
                                                            .dump = std::move(needs)});
                                              }};

Pair check_space(Anchor& anchor) {
  if (anchor.state().space == SpaceStatus::unchecked) return kOk;
  install::DriveNeeds needs{};
  for (const Entry& entry : anchor.entries) {
    install::AddDriveNeed(needs, entry.local_target.whole()[0], entry.kilobytes());
  }
  return install::CheckDriveSpace(anchor, needs, kSpaceReports);
}

Pair clear_trial_product(Anchor& anchor, const Entry& entry) {
  const std::string directory = target_in(entry.file_server_target.whole());
  const Pair outcome = install::DelFileServDir(entry.packed_file.view(), directory);
  if (outcome == kOk) RemoveDir(directory);
  return react(kClearOutcomes, outcome, {anchor});
}

Pair unpack_backup(Anchor& anchor, const Entry& entry) {
  const std::string target = target_in(entry.local_target.whole());
  if (!install::check_target(target)) return kFailed;
  const Triple outcome = install::UnpackPackedFile(entry.packed_file.view(), target);
  if (outcome.pair == kOk) {
    install::RemovePackedDirs(entry.packed_file.view(), target);
    RemoveDir(target);
  }

  // The messages and alerts of this step speak of the request's first entry.
  const Entry& first = anchor.entries[0];
  const auto inserts = [&](Message message) -> std::vector<Insert> {
    if (message == Message::disk_full) return {Insert::drive_of(first.local_target.view())};
    if (message == Message::package_not_found) return {Insert::word(first.packed_file.view())};
    return {};
  };
  const auto record = [&] {
    post_error({.module = kName,
                .action = "UNPACK",
                .values = outcome,
                .text = entry.packed_file.whole()});
  };
  return react(kUnpackOutcomes, outcome, {.anchor = anchor, .inserts = inserts, .record = record});
}

Pair undo(Anchor& anchor, const Entry& entry) {
  set_component(kName);
  if (entry.type == EntryType::refused) {
    post(Message::remove_type_refused);
    anchor.raise(kFileUnavailable.naming_first_entry());
    return kFailed;
  }
  const std::string_view kind = entry.install_kind.whole();
  if (kind == install_kind::kTrial) return clear_trial_product(anchor, entry);
  if (kind == install_kind::kInstalled || kind == install_kind::kInstalledToo) {
    return unpack_backup(anchor, entry);
  }
  post(Message::unexpected_error);
  post_error({.module = kName,
              .action = "INVALID OBJ STAT",
              .values = kSevere,
              .text_pad = '\0',
              .dump = machine::bytes_of(entry)});
  return kSevere;
}

}  // namespace

Pair QXLACPR4(Anchor& anchor) {
  set_component(kName);
  if (const Pair step = check_space(anchor); failed(step)) return step;
  for (const Entry& entry : anchor.entries) {
    if (const Pair step = undo(anchor, entry); failed(step)) return step;
  }
  return kOk;
}

}  // namespace requests
