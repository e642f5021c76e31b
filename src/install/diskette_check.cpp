#include "install/diskette_check.h"

#include "machine/bios.h"
#include "platform/calls/drives.h"
#include "platform/report/report.h"

namespace install {

using machine::Error;
using platform::Result;

namespace {

constexpr u16 kSecondsToTakeItOut = 150;

bool HasSecondFloppy() {
  return (platform::equipment_word() & machine::bios::kMoreDiskettesMask) != 0;
}

// Whether the drive holds a diskette.
Result<bool> QueryDriveReady(std::string_view drive) {
  namespace mode = machine::open_mode;
  platform::Handle unused_handle = 0;
  platform::OpenOutcome unused_outcome{};
  const Error error =
      DosOpen(drive, unused_handle, unused_outcome, 0, machine::open_action::kOpenExisting,
              platform::kDriveMode | mode::kDenyNone | mode::kRead);
  if (!failed(error)) return true;
  if (error == Error::not_ready || error == Error::disk_changed) return false;
  platform::LogError("qxlcccrb", "DosCalls", "DosOpen", "QueryDriveReady",
                     {platform::kSevere, error});
  return error;
}

// As the operator is told: "A:", "B:" or "A:, B:". Empty for none.
Result<std::string> drives_with_a_diskette() {
  std::string list;
  for (const std::string_view drive : {"A:", "B:"}) {
    const Result<bool> loaded = QueryDriveReady(drive);
    if (!loaded) return loaded.error();
    if (*loaded) list.append(list.empty() ? "" : ", ").append(drive);
    if (!HasSecondFloppy()) break;
  }
  return list;
}

}  // namespace

platform::Triple QXLCCCRB() {
  Result<std::string> drives = drives_with_a_diskette();
  if (drives && !drives->empty()) {
    ShowPopup(kSecondsToTakeItOut, platform::Message::remove_diskette,
              {platform::Insert::text(*drives)});
    drives = drives_with_a_diskette();
  }
  return {drives && drives->empty() ? platform::kOk : platform::kFailed, drives.error()};
}

}  // namespace install
