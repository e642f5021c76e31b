// Finds the structures of DOS that the redirector works on, for DOS 3.3 to 6.x.
#pragma once

#include "machine/dos_names.h"
#include "machine/dos_structures.h"

namespace redirector {

// Ten times the major version plus the tens of the minor one: 6.22 gives 62.
u16 dos_version();

// Null unless the version is one of 30 to 99.
machine::FarPtr list_of_lists(u16 version);

class DosInternals {
 public:
  static constexpr u16 kOldestVersion = 33;
  static constexpr u16 kNewestVersion = 69;

  DosInternals() = default;
  // A version without a list of lists has no drives.
  explicit DosInternals(u16 version);

  // Letters from this one on do not exist.
  u8 drive_count() const { return drive_count_; }
  machine::FarPtr directory_address(u8 drive) const;
  machine::CurrentDirectory& directory(u8 drive) const;
  // The same entry, with the bytes that later versions add.
  machine::Bytes directory_bytes(u8 drive) const;

  // From the far end of the list of lists. Defined for this module, though nothing in the system
  // calls them.
  u16 joined_drives() const;
  u8 moves_double_words() const;

  // The arguments of the call that DOS is handing over.
  machine::FarPtr transfer_address() const { return at<machine::FarPtr>(layout_.transfer_address); }
  u16 current_psp() const { return at<machine::le16>(layout_.current_psp); }
  std::string_view first_name() const { return at<machine::NameBuffer>(layout_.first_name).view(); }
  std::string_view second_name() const {
    return at<machine::NameBuffer>(layout_.second_name).view();
  }
  u8 search_attributes() const { return at<u8>(layout_.search_attributes); }
  u8 open_mode() const { return at<u8>(layout_.open_mode); }
  // DOS 3 has no extended open, and so never asks for these three.
  u16 extended_action() const { return at<machine::le16>(layout_.extended_action); }
  u16 extended_attributes() const { return at<machine::le16>(layout_.extended_attributes); }
  u16 extended_mode() const { return at<machine::le16>(layout_.extended_mode); }

  // Where DOS expects the outcome of a search.
  machine::SearchBlock& search_block() const {
    return at<machine::SearchBlock>(layout_.search_block);
  }
  machine::DirectoryEntry& found_entry() const {
    return at<machine::DirectoryEntry>(layout_.found_entry);
  }

 private:
  template <class T>
  T& at(u16 offset) const {
    return machine::at<T>(swappable_area_ + offset);
  }

  machine::DosLayout layout_{};
  machine::FarPtr swappable_area_{};
  machine::FarPtr lists_{};
  machine::FarPtr directories_{};
  u8 drive_count_ = 0;
};

}  // namespace redirector
