#include "redirector/dos_internals.h"

#include "machine/dos.h"
#include "platform/calls/process.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::Function;

constexpr u16 kDos4 = 40;
constexpr u8 kSwappableArea = 0x06;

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

DosInternals::DosInternals(u16 version)
    : layout_(version < kDos4 ? machine::kDos3Layout : machine::kDos4Layout),
      swappable_area_(ask_dos(Function::server_call, kSwappableArea).ds_si()) {
  const auto& lists = machine::at<machine::ListOfLists>(ask_dos(Function::list_of_lists).es_bx());
  directories_ = lists.current_directories;
  drive_count_ = std::min(lists.last_drive, kMaxDrives);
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

}  // namespace redirector
