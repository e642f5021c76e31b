#include "install/drives.h"

#include <limits>

#include "install/entries.h"
#include "platform/calls/drives.h"

namespace install {
using namespace platform;
using control::SpaceStatus;

Result<DriveClass> QueryDrive(char letter) {
  if (logical_drive_map(letter).error() == Error::invalid_drive) return Error::invalid_drive;
  const auto remote = drive_is_remote(letter);
  if (!remote) return remote.error();
  if (*remote) return DriveClass::remote;
  const auto fixed = drive_is_fixed(letter);
  if (!fixed) return fixed.error();
  return *fixed ? DriveClass::fixed : DriveClass::removable;
}

Result<u32> GetFreeSpace(u16 drive) {
  Allocation space;
  if (const Error error = DosQFSInfo(drive, space); failed(error)) return error;
  return u32(u64{space.bytes_per_sector} * space.sectors_per_unit * space.free_units / 1024);
}

void AddDriveNeed(DriveNeeds& needs, char letter, u32 kilobytes) {
  const std::size_t index = drive_number(letter) - 1U;
  if (index >= needs.size()) return;
  needs[index] += std::min(kilobytes, std::numeric_limits<u32>::max() - needs[index]);
}

Pair CheckDriveSpace(control::Anchor& anchor, const DriveNeeds& needs,
                     const SpaceReports& reports) {
  SpaceStatus& status = anchor.state().space;
  status = SpaceStatus::unchecked;
  for (u16 drive = 1; drive <= drive_number('Z'); ++drive) {
    const u32 need = needs[drive - 1];
    if (need == 0) continue;

    const auto free = GetFreeSpace(drive);
    if (!free) {
      status = SpaceStatus::unchecked;
      post(Message::unexpected_error);
      reports.record(free.error(), machine::bytes_of(machine::le32(needs[0])));
      return kSevere;
    }
    if (*free < need) {
      status = SpaceStatus::not_enough;
      anchor.raise(reports.alert);
      post(reports.shortage, Insert::name_parts(anchor.entries[0].get().name.whole()),
           Insert::text(anchor.config->requester_name),
           drive_insert(std::string(1, drive_letter(drive))));
      return kFailed;
    }
    status = SpaceStatus::enough;
  }
  return kOk;
}

}  // namespace install
