// The packed file, as it is stored:
//
//   prefix         anything, and usually nothing
//   end mark       1Ah
//   header         Header, the parameter table, the pack list, the default target with its NUL
//   entries        each an EntryRecord, a name with its NUL, stream B, stream A
//   directories    paths relative to the root, each with a last backslash and a NUL
//   trailer        the header's offset
//
// In the older layout, which is read but never written, the directories come before the entries.
// A stream is stored as it is when its two CRCs are equal, and LZW-coded when they differ.
#pragma once

#include <string>
#include <string_view>

#include "machine/dos.h"

namespace pack {

using machine::bytes_of;
using machine::le16;
using machine::le32;

constexpr u8 kEndMark = 0x1A;
using Trailer = le32;

struct Header {
  static constexpr u32 kMagic = 0xAB020562;
  static constexpr u32 kOlderMagic = 0xABABABAB;

  le32 length;  // with the three areas that follow
  le32 directories_length;
  le32 magic;
  le32 parameter_table_length;
  le32 entry_count;  // directory entries are not counted
  u8 flags;          // the caller's
  le32 parameter_table_length_again;
  le32 pack_list_length;
  le16 default_target_length;
};
static_assert(sizeof(Header) == 31);

namespace entry_flag {
constexpr u8 kKindMask = 0xE0;
constexpr u8 kFile = 0x20;
constexpr u8 kStamp = 0x40;          // a file's dates and attributes, without its data
constexpr u8 kDelete = 0x80;         // the source had no such file
constexpr u8 kStampedDelete = 0xC0;  // the same, from a stamp-only item
constexpr u8 kDirectory = 0x10;      // no name follows
constexpr u8 kStreamB = 0x08;
constexpr u8 kCompressed = 0x02;  // the packed lengths say how much data follows
}  // namespace entry_flag

struct StoredTime {
  le16 date;
  le16 time;
};

struct EntryRecord {
  static constexpr u32 kMagic = 0xACACBDBD;

  le16 record_length;  // with the name
  u8 flags;
  u8 unused1;
  le32 length_a;  // stream A is the file's data
  le32 packed_length_a;
  le32 length_b;  // stream B is its extended attributes, which are checked and dropped
  le32 packed_length_b;
  StoredTime created;
  StoredTime accessed;
  StoredTime written;
  le16 attributes;
  le32 crc_a;
  le32 packed_crc_a;
  le32 magic;
  le32 crc_b;
  le32 packed_crc_b;
  le32 directory;  // where the entry's directory stands among the directories
  le32 unused2;

  u8 kind() const { return flags & entry_flag::kKindMask; }
  bool is_directory() const { return flags & entry_flag::kDirectory; }
  bool is_file() const { return !is_directory() && kind() == entry_flag::kFile; }
  bool is_stamp() const { return !is_directory() && kind() == entry_flag::kStamp; }
  bool is_delete() const {
    return !is_directory() &&
           (kind() == entry_flag::kDelete || kind() == entry_flag::kStampedDelete);
  }
  machine::FileTime time() const { return {written.date, written.time}; }
};
static_assert(sizeof(EntryRecord) == 62 && offsetof(EntryRecord, magic) == 42);

// The option byte of an item of a pack list.
namespace item_option {
constexpr u8 kTree = 0x01;       // the pattern is searched in the subdirectories too
constexpr u8 kStampOnly = 0x02;  // no data; a name that finds no file gives a delete entry
// With any of these three, a file is recorded with just these of its three attributes.
constexpr u8 kSystem = 0x04;
constexpr u8 kHidden = 0x08;
constexpr u8 kReadOnly = 0x10;
}  // namespace item_option

// An item of a pack list. `path` is relative to the source root and ends in a name or a pattern.
inline std::string pack_item(u8 options, std::string_view path) {
  return char(options) + std::string(path) + '\0';
}

}  // namespace pack
