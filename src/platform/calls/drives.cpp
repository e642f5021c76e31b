/*
 * Answers questions about drives by filling a register set, calling DOS through the gate and
 * decoding what comes back. The three IOCTL queries share one helper and differ in the register
 * they read. The sector test and the equipment word bypass the gate and raise their interrupts
 * directly. Some DOS calls count drives from 0 and others from 1, so each function converts to the
 * layer's numbering, where A: is 1.
 */
#include "platform/calls/drives.h"

#include "platform/calls/gate.h"

namespace platform {
namespace {

using machine::Function;
using machine::Registers;

enum class Ioctl : u8 { is_fixed = 0x08, is_remote = 0x09, logical_map = 0x0E };
constexpr u16 kRemoteBit = 0x1000;
constexpr u8 kBootDrive = 0x05;
constexpr u8 kAddressMarkNotFound = 0x02;  // the BIOS's status, in AH

Result<Registers> ask_driver(Ioctl question, char letter) {
  Registers r{.ax = function(Function::ioctl, u8(question)), .bx = drive_number(letter)};
  if (const Error error = dos(r); failed(error)) return error;
  return r;
}

}  // namespace

Error DosQFSInfo(u16 drive, Allocation& allocation, u16 level) {
  if (level != kStandardLevel) return Error::invalid_level;
  if (drive > kNoDriveNumber) return Error::invalid_drive;
  Registers r{.ax = function(Function::free_space), .dx = drive};
  if (const Error error = dos(r); failed(error)) return error;
  allocation = {
      .sectors_per_unit = r.ax, .units = r.dx, .free_units = r.bx, .bytes_per_sector = r.cx};
  return Error::none;
}

Error DosSelectDisk(u16 drive) {
  // DOS counts from 0 here: drive 3, which is C:, goes out as 2.
  Registers r{.ax = function(Function::select_drive), .dx = u8(drive - 1)};
  dos(r);
  return Error::none;
}

char current_drive() {
  Registers r{.ax = function(Function::current_drive)};
  dos(r);
  return drive_letter(r.al() + 1);
}

Error DosQCurDisk(u16& drive, u32& map) {
  drive = drive_number(current_drive());
  map = 0;
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    const auto mapped = logical_drive_map(letter);
    // The bit number is the letter's distance from A, so C: sets bit 2.
    if (mapped && *mapped != u8(Error::invalid_drive)) map |= 1U << (letter - 'A');
  }
  return Error::none;
}

// Interrupt 25h does not pass through dos(), so the critical-error handler has to be put in place
// here first. The sector lands in the transfer area and overwrites whatever was staged there.
bool AbsReadTest(char letter) {
  install_critical_error_handler();
  const machine::FarPtr buffer = machine::address_of(&data_segment().transfer);
  Registers r{.ax = u8(drive_number(letter) - 1),
              .bx = buffer.offset,
              .cx = 1,  // sectors
              .dx = 1,  // the first of them
              .ds = buffer.segment};
  machine::interrupt(machine::vectors::kAbsoluteRead, r);
  // A missing address mark means that the drive found a medium but no formatted sector on it, so
  // it counts as holding one.
  return !r.carry() || r.ah() == kAddressMarkNotFound;
}

Result<u8> logical_drive_map(char letter) {
  const auto answer = ask_driver(Ioctl::logical_map, letter);
  if (!answer) return answer.error();
  return answer->al();
}

Result<bool> drive_is_remote(char letter) {
  const auto answer = ask_driver(Ioctl::is_remote, letter);
  if (!answer) return answer.error();
  return (answer->dx & kRemoteBit) != 0;
}

Result<bool> drive_is_fixed(char letter) {
  const auto answer = ask_driver(Ioctl::is_fixed, letter);
  if (!answer) return answer.error();
  return answer->al() != 0;
}

std::optional<char> boot_drive() {
  // An older DOS leaves DL as it is, at 0.
  Registers r{.ax = function(Function::system_values, kBootDrive)};
  if (failed(dos(r))) return std::nullopt;
  const u8 drive = machine::low(r.dx);
  // 0 is the DL that nobody filled in, and a number above 26 has no letter. 3 gives 'C'.
  if (drive == 0 || drive > drive_number('Z')) return std::nullopt;
  return drive_letter(drive);
}

std::string on_boot_drive(std::string_view name) {
  return std::string{boot_drive().value_or('C'), ':', '\\'}.append(name);
}

u16 equipment_word() {
  Registers r;
  machine::interrupt(machine::vectors::kEquipment, r);
  return r.ax;
}

}  // namespace platform
