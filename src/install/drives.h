// What kind of drive a target is on, and whether the drives can take what is to be unpacked.
#pragma once

#include <array>

#include "control/anchor.h"
#include "platform/result.h"

namespace install {

enum class DriveClass { fixed, remote, removable };

// invalid_drive, or the error of the query that failed.
platform::Result<DriveClass> QueryDrive(char letter);

// In whole kilobytes. Drive 1 is A:.
platform::Result<u32> GetFreeSpace(u16 drive);

// The kilobytes needed on each drive, A: first.
using DriveNeeds = std::array<u32, 26>;

// A character that is no letter is passed over. A sum that overflows stays at the most.
void AddDriveNeed(DriveNeeds& needs, char letter, u32 kilobytes);

// How a step words what CheckDriveSpace finds.
struct SpaceReports {
  platform::Message shortage;  // its inserts are the first entry, the workstation and the drive
  control::Alert alert;
  void (*record)(machine::Error, platform::Piece needs);  // of a drive that cannot be asked
};

// Leaves its finding in the state area. Answers kFailed for the first drive that is too full and
// kSevere for one that cannot be asked, both reported.
platform::Pair CheckDriveSpace(control::Anchor& anchor, const DriveNeeds& needs,
                               const SpaceReports& reports);

}  // namespace install
