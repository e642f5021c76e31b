// The first step of an install: before anything is changed, the drive of every package must be a
// local fixed one, and each drive must have room for what the entries on it need. Entries count
// whether they are selected or not.
#include "install/drives.h"
#include "install/entries.h"
#include "install/steps.h"

namespace install {
using namespace control;
using namespace platform;
namespace {

void record(std::string_view action, Error error, Piece dump) {
  post_error({.module = "QXLCCCQD",
              .action = action,
              .values = {kSevere, error},
              .text = {" \0", 2},
              .dump = std::move(dump)});
}

constexpr SpaceReports kReports{
    Message::not_enough_space, alert::kResourceExhausted.naming_first_entry(),
    [](Error error, Piece needs) { record("GetFreeSpace", error, std::move(needs)); }};

Pair check_drive(const Entry& entry) {
  const std::string_view target = entry.local_target.whole();
  const auto refuse = [&](Message why) { return post(why, drive_insert(target)), kFailed; };

  const auto drive = QueryDrive(target[0]);
  if (drive.error() == Error::invalid_drive) return refuse(Message::target_drive_invalid);
  if (!drive) {
    post(Message::unexpected_error);
    record("Query Drive", drive.error(), machine::bytes_of(entry));
    return kSevere;
  }
  if (*drive == DriveClass::remote) return refuse(Message::target_is_remote);
  if (*drive == DriveClass::removable) return refuse(Message::target_is_removable);
  return kOk;
}

Pair CheckEntry(const Anchor& anchor, const Entry& entry) {
  if (entry.type == EntryType::package) return check_drive(entry);
  if (entry.type == EntryType::refused) {
    post(Message::install_type_refused, Insert::name_parts(anchor.header->name.whole()));
    return kFailed;
  }
  // Only a package is installed, so only its drive matters. The need of any other entry still
  // counts, if its target names a drive at all.
  return kOk;
}

}  // namespace

Pair QXLCCPCC(Anchor& anchor) {
  set_component("QXLCCPCC");
  DriveNeeds needs{};
  for (const Entry& entry : anchor.entries) {
    if (const Pair checked = CheckEntry(anchor, entry); failed(checked)) {
      anchor.state().space = SpaceStatus::unchecked;
      return checked;
    }
    AddDriveNeed(needs, entry.local_target.whole()[0], entry.kilobytes());
  }
  if (anchor.state().space == SpaceStatus::unchecked) return kOk;
  return CheckDriveSpace(anchor, needs, kReports);
}

}  // namespace install
