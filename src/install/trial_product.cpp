#include "install/trial_product.h"

#include "control/directories.h"
#include "control/reaction.h"
#include "dbcs/text.h"
#include "install/entries.h"
#include "install/listed_files.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace install {
using namespace control;
using namespace control::alert;
using namespace platform;
namespace {

using Wanted = FileWork::Wanted;

constexpr std::string_view kMover = "QXLACCMP";
constexpr FileWork kMovingProduct(kMover, "MoveTrialProduct");
constexpr FileWork kMovingFile(kMover, "MoveManager");
constexpr FileWork kBuildingPath(kMover, "BuildPath");

// clang-format off
constexpr Reaction kMoveOutcomes[] = {
    // outcome        step pair   message                        alert
    {kOk,             kOk},
    {kFailed,         kFailed,    Message::package_not_found,    kFileUnavailable.naming_entry()},
    {kNotReady,       kFailed,    Message::disk_not_ready,       kDriveNotReady.naming_entry()},
    {kExhausted,      kFailed,    Message::disk_full,            kResourceExhausted},
    {kNetworkError,   kPostponed},
    {kIoFailure,      kSevere,    Message::file_error},
    {kLimitReached,   kFailed},
    {kAccessDenied,   kFailed},
    {kAnythingElse,   kSevere},
};

constexpr Reaction kDeleteOutcomes[] = {
    {kOk,             kOk},
    {kNotReady,       kFailed,    Message::disk_not_ready,       kListNotDeleted.naming_entry()},
    {kUnusableSource, kFailed,    Message::disk_not_ready,       kListNotDeleted.naming_entry()},
    {kIoFailure,      kSevere,    Message::file_error},
    {kIoWarning,      kSevere,    Message::file_error},
    {kExhausted,      kFailed,    Message::disk_full,            kResourceExhausted},
    {kSessionEnded,   kFailed,    Message::server_not_answering, kResourceUnavailable},
    {kNetworkError,   kFailed,    Message::server_denied_access, kResourceUnavailable},
    {kWrongBlock,     kSevere,    Message::unexpected_error},
    {kBadParameter,   kSevere,    Message::unexpected_error},
    {kLimitReached,   kSevere,    Message::unexpected_error},
    {kAccessDenied,   kSevere,    Message::unexpected_error},
    {kUnmappedError,  kSevere,    Message::unexpected_error},
    {kAnythingElse,   kSevere,    Message::unexpected_error,     kNone, kRecordFirst},
};
// clang-format on

struct TrialMove {
  std::string_view list;
  std::string product;
  std::string trial;
};

// Makes every missing level. One that cannot be made shows when a file is moved into it.
Pair BuildPath(std::string path) {
  if (!dbcs::ends_with_backslash(path)) path += '\\';
  for (const std::string_view level : directories_along(path)) {
    const Pair found = kBuildingPath.look_up(level, Wanted::directory);
    if (found == kSevere) return kSevere;
    if (found == kNothingFound) make_directory(level);
  }
  return kOk;
}

// The old file may go only if the new one can follow: DOS renames within a drive, and two
// spellings of one path are one file.
bool can_replace(std::string_view source, std::string_view destination) {
  const auto from = canonical_name(source);
  const auto to = canonical_name(destination);
  return from && to && *from != *to &&
         dbcs::equal_ignoring_case(source.substr(0, 1), destination.substr(0, 1));
}

Pair rename(std::string_view source, std::string_view destination) {
  // Where this works, no moment comes at which a power cut could cost the file its attributes.
  if (!failed(rename_file(source, destination))) return kOk;

  u16 attributes = 0;
  if (const Error error = DosQFileMode(source, attributes); failed(error)) {
    return kMovingFile.unexpected("DosQFileMode", source, error);
  }
  if (const Pair cleared = kMovingFile.clear_attributes(source); failed(cleared)) return cleared;
  const Error error = rename_file(source, destination);
  DosSetFileMode(failed(error) ? source : destination, attributes);
  return failed(error) ? kMovingFile.refused("rename", source, error) : kOk;
}

Pair MoveManager(const TrialMove& move, std::string_view name) {
  const auto source = listed_path(move.trial, name);
  if (!source) return kLimitReached;
  const auto destination = listed_path(move.product, name);
  if (!destination) return kLimitReached;

  const Pair new_file = kMovingFile.look_up(*source, Wanted::file);
  if (new_file == kSevere) return kSevere;
  const Pair old_file = kMovingFile.look_up(*destination, Wanted::file);
  if (old_file == kSevere) return kSevere;
  if (new_file == kNothingFound) return kOk;  // an earlier run has moved it

  // After a power cut here the new file is still in the trial directory, for the next run.
  Pair room = kOk;
  if (old_file == kNothingFound) {
    room = BuildPath(destination->substr(0, AfterLastBackslash(*destination)));
  } else if (can_replace(*source, *destination)) {
    room = kMovingFile.remove(*destination);
  }
  return failed(room) ? room : rename(*source, *destination);
}

Pair TrialToProduct(const TrialMove& move) {
  return kMovingProduct.for_each(move.list, [&](auto name) { return MoveManager(move, name); });
}

Pair MoveTrialProduct(const TrialMove& move) {
  if (!check_target(move.product) || !check_target(move.trial)) return kLimitReached;
  Pair result = kMovingProduct.look_up(move.product, Wanted::directory);
  if (result == kNothingFound) result = BuildPath(move.product);
  if (!failed(result)) result = TrialToProduct(move);
  if (!failed(result)) RemoveEmptyTree(move.trial);
  return result;
}

// Other files can keep a trial directory alive, such as those of the request's next entry. Then the
// change file tells which were this entry's.
bool has_left_trial(const TrialMove& move, std::string_view change_file) {
  if (!exists(move.trial)) return true;
  const auto is_gone = [&](auto name) {
    return exists(join_path(move.trial, name)) ? kFailed : kOk;
  };
  return exists(change_file) && kMovingProduct.for_each(change_file, is_gone) == kOk;
}

// The list goes last. With it and the trial files gone the move was complete, and only the word of
// it was lost.
bool was_finished(const TrialMove& move, const control::Entry& entry) {
  return packed_file_is_gone(entry) && !move.product.empty() && exists(move.product) &&
         !move.trial.empty() && has_left_trial(move, entry.change_file.view());
}

std::vector<Insert> inserts_of(Message message, const control::Entry& entry) {
  switch (message) {
    case Message::package_not_found: return {Insert::word(entry.packed_file.view())};
    case Message::disk_not_ready: return {Insert::name_parts(entry.name.whole())};
    case Message::disk_full: return {Insert::drive_of(entry.local_target.view())};
    default: return {};
  }
}

}  // namespace

Pair QXLACPI4(const control::Entry& entry, Anchor& anchor) {
  constexpr std::string_view kName = "QXLACPI4";
  // The mover's messages go out under the name that stands in the report block.
  anchor.enter(kName);
  const auto whole_target = [](const auto& field) {
    return target_in(field.whole(), sizeof field);
  };
  const bool has_product = anchor.kind().local_target == LocalTarget::given;
  const TrialMove move{.list = entry.packed_file.view(),
                       .product = has_product ? whole_target(entry.local_target) : "",
                       .trial = whole_target(entry.file_server_target)};
  if (anchor.resuming && was_finished(move, entry)) return kOk;
  const Pair moved = MoveTrialProduct(move);

  // Its error records have left the mover's name there.
  set_component(kName);
  const Reporter reporter{.anchor = anchor,
                          .entry = &entry,
                          .inserts = [&](Message message) { return inserts_of(message, entry); },
                          .record = [&] { post_error(RecordCode::block, {image(anchor.file)}); }};
  if (const Pair step = react(kMoveOutcomes, moved, reporter); failed(step)) return step;
  return react(kDeleteOutcomes, delete_packed_file(anchor, entry), reporter);
}

}  // namespace install
