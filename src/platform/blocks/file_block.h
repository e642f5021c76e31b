// The file services and their block.
//
// Callers use the block's member functions: each fills the fields of one call, runs the service and
// answers the pair. An error that a service does not name below is mapped by QXLCSPER.
#pragma once

#include <string>

#include "platform/blocks/block.h"
#include "platform/calls/files.h"

namespace platform {

struct FileBlock : ServiceBlock {
  static constexpr std::string_view kIdentifier = "QXLCS0FB";
  static constexpr u16 kSize = 392;

  enum class IfExists : u16 { fail, open, replace };  // not even `replace` empties the file
  enum class IfMissing : u16 { fail, create };
  enum class Sharing : u16 { deny_all = 1, deny_write, deny_read, deny_none };
  enum class Access : u16 { read, write, read_write, append };
  enum class From : u16 { start, here, end };
  enum class Commit : u16 { yes, no };
  enum class Search : u16 { files, directories };

  using Opened = OpenOutcome;

  struct OpenMode {
    u32 size = 0;  // DOS has no use for it
    IfExists if_exists = IfExists::open;
    IfMissing if_missing = IfMissing::fail;
    Sharing sharing = Sharing::deny_none;
    Access access = Access::read;
  };

  FileBlock() : ServiceBlock(kIdentifier, kSize) {}

  // Leaves `handle` and `opened`. A file that is protected or in use gives kAccessConflict.
  Pair open(std::string_view path, OpenMode how);
  Pair close(u16 file);
  // Leaves `count`; kShortRead when the file ended first. At most 65,535 bytes.
  Pair read(u16 file, machine::Bytes into);
  // Unlike the bare service, takes a short write for what it is: kExhausted, with disk_full.
  Pair write(u16 file, machine::ConstBytes bytes, Commit then = Commit::yes);
  // Leaves `position`.
  Pair seek(u16 file, i32 offset, From origin = From::start);
  // Leaves the first match in `found_name`, or answers kNothingFound.
  Pair find(std::string_view pattern, Search kind = Search::files);
  // A file that is protected or in use gives kAccessConflict.
  Pair remove(std::string_view path);
  // The content alone, over any file that is there. A failure is kIoFailure and may leave a part.
  Pair copy(std::string_view from, std::string_view to);

  std::string name;  // the file, the search pattern, or the source of a copy
  std::string target;
  std::string found_name;
  OpenMode mode{.if_exists = {}, .sharing = {}};
  Opened opened = Opened::none;
  u16 copy_option = 0;    // 0 to 2, all alike
  u16 delete_option = 0;  // 0 to 2, all alike
  u16 handle = 0;
  i32 distance = 0;
  From method = From::start;
  u32 position = 0;
  machine::Bytes buffer;     // what a read fills
  machine::ConstBytes data;  // what a write takes
  u16 count = 0;             // the bytes to move, and afterwards the bytes moved
  Commit commit = Commit::yes;
  u16 search_handle = 0;
  Search search = Search::files;
  u16 search_option = 0;  // 0 or 1, both alike
};

Image image(const FileBlock& block);

void QXLCSPF0(FileBlock& block);  // open
void QXLCSPF1(FileBlock& block);  // close
void QXLCSPF2(FileBlock& block);  // read
void QXLCSPF3(FileBlock& block);  // write; a short one shows only in the count
void QXLCSPF4(FileBlock& block);  // seek
void QXLCSPF5(FileBlock& block);  // find
void QXLCSPFD(FileBlock& block);  // delete
void QXLCSPFE(FileBlock& block);  // copy

}  // namespace platform
