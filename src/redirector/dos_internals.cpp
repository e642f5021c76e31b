#include "redirector/dos_internals.h"

#include "machine/dos.h"
#include "platform/calls/process.h"

namespace redirector {
namespace {

using machine::FarPtr;
using machine::Function;

constexpr u16 kDos30 = 30;
constexpr u16 kDos4 = 40;
constexpr u16 kDos10 = 100;
constexpr u8 kSwappableArea = 0x06;

// The list of lists as DOS 3.0 has it.
struct EarlyListOfLists {
  machine::Unused<0x17> unused;
  FarPtr current_directories;
  u8 last_drive;
};

// In that of later versions.
constexpr u16 kJoinedDrives = 0x34;
constexpr u16 kMovesDoubleWords = 0x44;

machine::Registers ask_dos(Function major, u8 minor = 0) {
  machine::Registers r{.ax = machine::function(major, minor)};
  machine::call_dos(r);
  return r;
}

}  // namespace

u16 dos_version() {
  const platform::DosVersion version = platform::dos_version();
  return version.major_number * 10 + version.minor_number / 10;
}

FarPtr list_of_lists(u16 version) {
  if (version < kDos30 || version >= kDos10) return {};
  return ask_dos(Function::list_of_lists).es_bx();
}

DosInternals::DosInternals(u16 version)
    : layout_(version < kDos4 ? machine::kDos3Layout : machine::kDos4Layout),
      swappable_area_(ask_dos(Function::server_call, kSwappableArea).ds_si()),
      lists_(list_of_lists(version)) {
  const auto find_drives = [this](const auto& lists) {
    directories_ = lists.current_directories;
    drive_count_ = std::min(lists.last_drive, machine::kMostDrives);
  };
  if (version == kDos30) {
    find_drives(machine::at<EarlyListOfLists>(lists_));
  } else if (lists_) {
    find_drives(machine::at<machine::ListOfLists>(lists_));
  }
}

FarPtr DosInternals::directory_address(u8 drive) const {
  return directories_ + drive * layout_.current_directory_size;
}

machine::CurrentDirectory& DosInternals::directory(u8 drive) const {
  return machine::at<machine::CurrentDirectory>(directory_address(drive));
}

machine::Bytes DosInternals::directory_bytes(u8 drive) const {
  return machine::memory(directory_address(drive), layout_.current_directory_size);
}

u16 DosInternals::joined_drives() const {
  return machine::at<machine::le16>(lists_ + kJoinedDrives);
}

u8 DosInternals::moves_double_words() const { return machine::at<u8>(lists_ + kMovesDoubleWords); }

}  // namespace redirector
