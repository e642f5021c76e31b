/*
 * Writes the tables of DOS into real-mode memory and finds entries in them. The DOS version
 * decides the size of a record, so the constructor picks the layout and counts the drives before
 * it writes.
 */
#include "pc/dos/data_area.h"

#include <algorithm>

#include "pc/dos/arena.h"

namespace pc::dos {
namespace {

using machine::at;
using machine::CurrentDirectory;
using machine::far_ptr;
using machine::le16;

// What stands before the open-file entries.
struct FileTableHeader {
  FarPtr next;
  le16 count;
};

constexpr FarPtr kEndOfChain = far_ptr(0xFFFF, 0xFFFF);
constexpr u16 kLocalRootLength = 2;  // "C:"

// The later of the configured last drive and the last disk decides: last drive C with a disk E
// gives 5.
u8 count_drives(const Config& config) {
  const char last_disk = config.drives.empty() ? 'A' : config.drives.rbegin()->first;
  return machine::drive_of_letter(std::clamp(std::max(config.last_drive, last_disk), 'A', 'Z')) + 1;
}

}  // namespace

DataArea::DataArea(const Config& config)
    : layout_(config.dos_major < 4 ? machine::kDos3Layout : machine::kDos4Layout),
      drive_count_(count_drives(config)) {
  // The word just before the list, at 0070:0024, holds the first memory header.
  at<le16>(far_ptr(kSegment, kListOfLists.offset - sizeof(le16))) = arena::kFirstHeader;
  at<machine::ListOfLists>(kListOfLists) = {.drive_parameters = kEndOfChain,
                                            .file_tables = kFileTable,
                                            .current_directories = kCurrentDirectories,
                                            .block_devices = u8(config.drives.size()),
                                            .last_drive = drive_count_};
  at<FileTableHeader>(kFileTable) = {kEndOfChain, kOpenFiles};

  for (u8 drive = 0; drive < drive_count_; ++drive) {
    const char letter = machine::letter_of_drive(drive);
    CurrentDirectory& directory = current_directory(drive);
    directory.path.fill(letter + std::string(":\\"));
    // A letter without a disk still gets an entry and a root path, but flags of 0.
    directory.flags = config.drives.contains(letter) ? CurrentDirectory::kPhysical : u16{0};
    directory.root_length = kLocalRootLength;
  }
  current_drive() = machine::drive_of_letter(config.boot_drive);
}

// Steps by the layout's size, not by sizeof. The drive must be below drive_count(), as nothing
// checks it.
CurrentDirectory& DataArea::current_directory(u8 drive) const {
  return at<CurrentDirectory>(kCurrentDirectories + drive * layout_.current_directory_size);
}

// Likewise, the index must be below kOpenFiles.
machine::OpenFile& DataArea::open_file(u8 index) const {
  return at<machine::OpenFile>(kFileTable + sizeof(FileTableHeader) +
                               index * layout_.open_file_size);
}

}  // namespace pc::dos
