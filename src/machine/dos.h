// How DOS is called: its vectors, the functions of interrupt 21h and the values that they take.
#pragma once

#include "machine/errors.h"
#include "machine/machine.h"

namespace machine {

namespace vectors {
constexpr u8 kVideo = 0x10;
constexpr u8 kEquipment = 0x11;
constexpr u8 kKeyboard = 0x16;
constexpr u8 kBootstrap = 0x19;
constexpr u8 kCtrlBreak = 0x1B;
constexpr u8 kEndProgram = 0x20;
constexpr u8 kDos = 0x21;
constexpr u8 kTerminateAddress = 0x22;
constexpr u8 kCtrlC = 0x23;
constexpr u8 kCriticalError = 0x24;
constexpr u8 kAbsoluteRead = 0x25;
constexpr u8 kDosIdle = 0x28;
constexpr u8 kCommandInterpreter = 0x2E;  // its segment is the interpreter's PSP
constexpr u8 kMultiplex = 0x2F;
constexpr u8 kNetbios = 0x5C;
}  // namespace vectors

// AH of interrupt 21h.
enum class Function : u8 {
  terminate = 0x00,
  reset_disks = 0x0D,
  select_drive = 0x0E,
  open_control_block = 0x0F,  // the first of the functions of file control blocks
  rename_control_block = 0x17,
  current_drive = 0x19,
  set_transfer_address = 0x1A,
  random_read = 0x21,  // file control blocks again, to set_random_record
  set_random_record = 0x24,
  set_vector = 0x25,
  block_read = 0x27,  // and from here to parse_file_name
  parse_file_name = 0x29,
  date = 0x2A,
  set_date = 0x2B,
  time = 0x2C,
  set_time = 0x2D,
  set_verify = 0x2E,
  transfer_address = 0x2F,
  version = 0x30,
  stay_resident = 0x31,
  system_values = 0x33,
  in_dos_flag = 0x34,
  get_vector = 0x35,
  free_space = 0x36,
  switch_character = 0x37,
  country = 0x38,
  make_directory = 0x39,
  remove_directory = 0x3A,
  change_directory = 0x3B,
  create = 0x3C,
  open = 0x3D,
  close = 0x3E,
  read = 0x3F,
  write = 0x40,
  remove = 0x41,
  seek = 0x42,
  attributes = 0x43,
  ioctl = 0x44,
  duplicate_handle = 0x45,
  force_handle = 0x46,
  current_directory = 0x47,
  allocate = 0x48,
  free = 0x49,
  resize = 0x4A,
  execute = 0x4B,
  exit = 0x4C,
  exit_code = 0x4D,
  find_first = 0x4E,
  find_next = 0x4F,
  set_psp = 0x50,
  get_psp = 0x51,  // the older number of current_psp
  list_of_lists = 0x52,
  verify = 0x54,
  rename = 0x56,
  file_time = 0x57,
  allocation_strategy = 0x58,
  extended_error = 0x59,
  create_temporary = 0x5A,
  create_new = 0x5B,
  lock = 0x5C,
  server_call = 0x5D,
  canonical_name = 0x60,
  current_psp = 0x62,
  lead_bytes = 0x63,
  extended_country = 0x65,
  code_page = 0x66,
  set_handle_count = 0x67,
  commit = 0x68,
  extended_open = 0x6C,
};

// AX for a function and its subfunction.
constexpr u16 function(Function major, u8 minor = 0) { return word(u8(major), minor); }

// Calls DOS. A function that sets the carry flag answers the error number in AX.
inline Error call_dos(Registers& registers) {
  registers.set_carry(false);
  interrupt(vectors::kDos, registers);
  return registers.carry() ? Error{registers.ax} : Error::none;
}

// AL of interrupt 2Fh function 11h, by which DOS hands over the calls on a network drive.
constexpr u8 kRedirectorFunction = 0x11;
enum class Redirected : u8 {
  remove_directory = 0x01,
  make_directory = 0x03,
  change_directory = 0x05,
  close = 0x06,
  commit = 0x07,
  read = 0x08,
  write = 0x09,
  lock = 0x0A,
  unlock = 0x0B,
  disk_space = 0x0C,
  set_attributes = 0x0E,
  get_attributes = 0x0F,
  rename = 0x11,
  remove = 0x13,
  open = 0x16,
  create = 0x17,
  find_first = 0x1B,
  find_next = 0x1C,
  close_all = 0x1D,
  seek_from_end = 0x21,
  extended_open = 0x2E,
};

namespace attribute {
constexpr u8 kReadOnly = 0x01;
constexpr u8 kHidden = 0x02;
constexpr u8 kSystem = 0x04;
constexpr u8 kVolumeLabel = 0x08;
constexpr u8 kDirectory = 0x10;
constexpr u8 kArchive = 0x20;
constexpr u8 kDevice = 0x40;  // only from a search, which finds NUL and its like in any directory
constexpr u8 kAnyFile = kReadOnly | kHidden | kSystem | kArchive;
}  // namespace attribute

// An open mode is one access value, one sharing value and perhaps kNoInherit.
namespace open_mode {
constexpr u8 kRead = 0x00;
constexpr u8 kWrite = 0x01;
constexpr u8 kReadWrite = 0x02;
constexpr u8 kAccessMask = 0x07;
constexpr u8 kCompatibility = 0x00;
constexpr u8 kDenyAll = 0x10;
constexpr u8 kDenyWrite = 0x20;
constexpr u8 kDenyRead = 0x30;
constexpr u8 kDenyNone = 0x40;
constexpr u8 kSharingMask = 0x70;
constexpr u8 kNoInherit = 0x80;
}  // namespace open_mode

// An open action says what to do with a file that exists, and what when there is none.
namespace open_action {
constexpr u8 kOpenExisting = 0x01;
constexpr u8 kReplaceExisting = 0x02;
constexpr u8 kExistingMask = 0x0F;
constexpr u8 kCreateMissing = 0x10;
}  // namespace open_action

// A file's date and time, packed as DOS keeps them. Later compares greater.
struct FileTime {
  u16 date = 0;  // day in bits 0-4, month in 5-8, years since 1980 in 9-15
  u16 time = 0;  // half the seconds in bits 0-4, minutes in 5-10, hours in 11-15
  // NOLINTNEXTLINE(modernize-use-nullptr): the 0 that an ordering is compared with is no pointer
  auto operator<=>(const FileTime&) const = default;
};

}  // namespace machine
