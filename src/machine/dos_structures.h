// The structures that DOS keeps in real-mode memory, as far as the system and the PC share them.
#pragma once

#include "machine/machine.h"

namespace machine {

constexpr std::size_t kParagraph = 16;
constexpr u32 paragraphs(std::size_t bytes) { return u32((bytes + kParagraph - 1) / kParagraph); }

// The paragraph before each block of memory.
struct MemoryBlock {
  static constexpr char kMore = 'M';
  static constexpr char kLast = 'Z';

  char type;
  le16 owner;  // a PSP's segment; 0 when the block is free
  le16 size;   // in paragraphs, without this one
  Unused<11> unused;
};
static_assert(sizeof(MemoryBlock) == kParagraph);

// The program segment prefix.
struct Psp {
  u8 exit_instruction[2];
  le16 memory_end;
  Unused<6> unused1;
  FarPtr terminate_address;
  FarPtr ctrl_c_handler;
  FarPtr critical_error_handler;
  le16 parent;
  u8 handles[20];  // each the index of an open-file entry, or FFh
  le16 environment;
  FarPtr stack;
  le16 handle_count;
  FarPtr handle_table;
  Unused<0x24> unused2;
  Unused<0x24> file_control_blocks;
  u8 tail_length;
  char tail[127];  // ended by a carriage return
};
static_assert(sizeof(Psp) == 256 && offsetof(Psp, environment) == 0x2C);

// A program that the PC loads through program_main() owns this many zeroed bytes behind its PSP.
// They are its data segment: the call layer keeps there what DOS must see of each call.
constexpr std::size_t kProgramDataSize = 68 * 1024;

// What function 4Bh is given beside the program's name.
struct ExecBlock {
  le16 environment;  // 0: a copy of the caller's
  FarPtr tail;
  FarPtr file_control_blocks[2];
};
static_assert(sizeof(ExecBlock) == 14);

// Function 52h answers its address, from DOS 3.1 on. The word before it is the segment of the
// first memory block.
struct ListOfLists {
  FarPtr drive_parameters;
  FarPtr file_tables;
  Unused<14> unused1;
  FarPtr current_directories;
  Unused<6> unused2;
  u8 block_devices;
  u8 last_drive;
};
static_assert(sizeof(ListOfLists) == 0x22 && offsetof(ListOfLists, current_directories) == 0x16);

// One drive letter (a CDS). From DOS 4 on, seven more bytes follow each.
struct CurrentDirectory {
  static constexpr u16 kNetwork = 0x8000;
  static constexpr u16 kPhysical = 0x4000;

  Text<67> path;
  le16 flags;
  FarPtr drive_parameters;
  FarPtr redirector;
  le16 user_word;
  le16 root_length;  // how much of the path is the drive's root
};
static_assert(sizeof(CurrentDirectory) == 81);

// Eight characters of name and three of extension, blank-filled.
using DirectoryName = Text<11>;

// One open file (an SFT entry). From DOS 4 on, six more bytes follow each.
struct OpenFile {
  static constexpr u16 kDriveMask = 0x003F;
  static constexpr u16 kNotWritten = 0x0040;
  static constexpr u16 kDevice = 0x0080;
  static constexpr u16 kTimeSet = 0x4000;
  static constexpr u16 kRemote = 0x8000;

  le16 handle_count;
  le16 mode;
  u8 attributes;
  le16 device_info;
  FarPtr device;
  le16 first_cluster;
  le16 time;
  le16 date;
  le32 size;
  le32 position;
  le16 relative_cluster;
  le16 server_handle;  // on a network drive this field is the redirector's
  le16 directory_sector;
  u8 directory_index;
  DirectoryName name;
  FarPtr next_sharer;
  le16 machine_number;
  le16 owner;
  le16 sharing_record;
};
static_assert(sizeof(OpenFile) == 0x35 && offsetof(OpenFile, owner) == 0x31);

// What a search needs to go on.
struct SearchBlock {
  static constexpr u8 kDriveMask = 0x3F;
  static constexpr u8 kRemote = 0x80;

  u8 drive;
  DirectoryName name;
  u8 attributes;
  le16 entry;   // a redirector's to use
  le16 handle;  // likewise
  Unused<4> unused;
};
static_assert(sizeof(SearchBlock) == 21);

struct DirectoryEntry {
  DirectoryName name;
  u8 attributes;
  Unused<10> unused;
  le16 time;
  le16 date;
  le16 first_cluster;
  le32 size;
};
static_assert(sizeof(DirectoryEntry) == 32);

// What functions 4Eh and 4Fh leave at the transfer address.
struct FindData {
  SearchBlock search;
  u8 attributes;
  le16 time;
  le16 date;
  le32 size;
  Text<13> name;
};
static_assert(sizeof(FindData) == 43);

// A fully qualified name in the swappable data area.
using NameBuffer = Text<128>;

// What differs between DOS 3.x and DOS 4.0 to 6.x: two sizes, and the offsets within the
// swappable data area (function 5D06h) at which DOS leaves the arguments of a redirected call.
struct DosLayout {
  u16 current_directory_size;
  u16 open_file_size;
  u16 transfer_address;  // FarPtr
  u16 current_psp;       // le16
  u16 first_name;        // NameBuffer
  u16 second_name;       // NameBuffer
  u16 search_block;      // SearchBlock
  u16 found_entry;       // DirectoryEntry
  u16 search_attributes;
  u16 open_mode;
  u16 extended_action;  // this and the next two are le16, and absent before DOS 4
  u16 extended_attributes;
  u16 extended_mode;
};

// clang-format off
constexpr DosLayout kDos3Layout{81, 0x35, 0x0C, 0x10, 0x92, 0x112, 0x192, 0x1A7, 0x23A, 0x23B, 0,     0,     0};
constexpr DosLayout kDos4Layout{88, 0x3B, 0x0C, 0x10, 0x9E, 0x11E, 0x19E, 0x1B3, 0x24D, 0x24E, 0x2DD, 0x2DF, 0x2E1};
// clang-format on

// Function 6501h answers three bytes and then this; function 38h answers it from date_format on.
struct CountryInfo {
  le16 country;
  le16 code_page;
  le16 date_format;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  Text<5> currency_symbol;
  Text<2> thousands_separator;
  Text<2> decimal_separator;
  Text<2> date_separator;
  Text<2> time_separator;
  u8 currency_format;
  u8 currency_decimals;
  u8 time_format;  // bit 0: the 24-hour clock
  FarPtr case_map;
  Text<2> list_separator;
  Unused<10> unused;
};
static_assert(sizeof(CountryInfo) == 38);

}  // namespace machine
