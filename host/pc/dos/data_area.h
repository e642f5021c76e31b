// What DOS keeps in real-mode memory, where programs and redirectors read and change it: the list
// of lists, the current directories, the open-file entries and the swappable data area.
#pragma once

#include "machine/dos_names.h"
#include "machine/dos_structures.h"
#include "pc/config.h"

namespace pc::dos {

using machine::FarPtr;

class DataArea {
 public:
  static constexpr u16 kSegment = 0x0070;
  static constexpr FarPtr kListOfLists = machine::far_ptr(kSegment, 0x0026);
  static constexpr FarPtr kSwappableArea = machine::far_ptr(kSegment, 0x0100);
  static constexpr u16 kSwappableSize = 0x0780;
  static constexpr FarPtr kCountryTables = machine::far_ptr(kSegment, 0x0900);
  static constexpr FarPtr kCurrentDirectories = machine::far_ptr(kSegment, 0x0B00);
  static constexpr FarPtr kFileTable = machine::far_ptr(kSegment, 0x1400);
  static constexpr FarPtr kStackTop = machine::far_ptr(kSegment, 0x3800);
  static constexpr u8 kOpenFiles = 64;

  // Lays all of it out, for the DOS version and the drives of `config`.
  explicit DataArea(const Config& config);

  u8 drive_count() const { return drive_count_; }
  // Drives count from 0 for A:.
  machine::CurrentDirectory& current_directory(u8 drive) const;
  machine::OpenFile& open_file(u8 index) const;

  FarPtr& transfer_address() const { return field<FarPtr>(layout_.transfer_address); }
  machine::le16& current_psp() const { return field<machine::le16>(layout_.current_psp); }
  u8& current_drive() const { return field<u8>(kCurrentDrive); }

  const machine::DosLayout& layout() const { return layout_; }
  // The field of the swappable data area at an offset that the layout gives.
  template <machine::Record T>
  T& field(u16 offset) const {
    return machine::at<T>(kSwappableArea + offset);
  }

 private:
  static constexpr u16 kCurrentDrive = 0x16;

  const machine::DosLayout& layout_;
  u8 drive_count_;
};

}  // namespace pc::dos
