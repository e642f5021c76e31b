// The call layer: drives. The conventions are those of calls/files.h.
//
// A drive number is 1 for A:, and 0 for the current drive.
#pragma once

#include "platform/calls/files.h"

namespace platform {

constexpr u16 kNoDriveNumber = 0xFF;  // the highest that DOS can be asked about

// A letter may be in either case; any other character gives kNoDriveNumber.
constexpr u16 drive_number(char letter) {
  if (letter >= 'a' && letter <= 'z') return u16(letter - 'a' + 1);
  return letter >= 'A' && letter <= 'Z' ? u16(letter - 'A' + 1) : kNoDriveNumber;
}
constexpr bool is_drive_letter(char letter) { return drive_number(letter) != kNoDriveNumber; }
constexpr char drive_letter(u16 number) { return char('A' + number - 1); }

struct Allocation {
  u32 sectors_per_unit = 0;
  u32 units = 0;
  u32 free_units = 0;
  u16 bytes_per_sector = 0;
};

// invalid_drive for a drive that does not exist, not_ready for one without a medium.
Error DosQFSInfo(u16 drive, Allocation& allocation, u16 level = kStandardLevel);
// A drive that does not exist leaves the current one as it is, and is not reported.
Error DosSelectDisk(u16 drive);
char current_drive();

// Whether the drive holds a medium, even one that is not formatted.
bool AbsReadTest(char letter);

// The IOCTL queries. Each answers invalid_drive for a drive that does not exist.
Result<u8> logical_drive_map(char letter);
Result<bool> drive_is_remote(char letter);
Result<bool> drive_is_fixed(char letter);

// The letter of the drive that DOS started from. Before version 4 DOS cannot tell.
std::optional<char> boot_drive();
// The path of a file in that drive's root. A DOS that cannot tell is taken to have started from C:.
std::string on_boot_drive(std::string_view name);
// The BIOS's list of the hardware; see machine/bios.h.
u16 equipment_word();

// Defined for this module, though nothing in the system calls it.
// `map` has bit 0 set when A: exists, and so on up to Y:.
Error DosQCurDisk(u16& drive, u32& map);

}  // namespace platform
