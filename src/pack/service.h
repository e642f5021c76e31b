// The packed-file service: one entry that queries, lists, enumerates, packs and unpacks.
//
//   pack::UnpackParameters parameters{.packed_file = name, .target = directory};
//   if (const pack::Failure failure = pack::ask(pack::function::kUnpack, parameters)) ...
//
// Every function but the enumeration answers in one call, with Status::finished. The caller owns
// the request, the parameter list and the texts that it points to. No size or offset in a packed
// file is trusted, and no name in one can lead out of the directory that it is joined to.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/dos.h"
#include "pack/failure.h"

namespace pack {

namespace function {
constexpr u16 kQuery = 0x1000;
constexpr u16 kEnumerate = 0x1400;
constexpr u16 kList = 0x1800;
constexpr u16 kPack = 0x8000;
constexpr u16 kUnpack = 0x8800;
constexpr u16 kOperationMask = 0xFC00;

constexpr u16 kBackupForm = 0x0080;   // with kPack
constexpr u16 kDeleteAfter = 0x0200;  // with kUnpack: the packed file goes after a success
constexpr u16 kBackup = kPack | kBackupForm;
}  // namespace function

enum class Status : u8 {
  go_on = 0x11,        // caller: a first call, or the last batch was dealt with
  step_failed = 0x81,  // caller: it was not, so end the enumeration
  batch = 0x26,        // service: entries were handed over; call again
  finished = 0x2A,     // service: the reason says how
  stopped = 0x82,      // service: the answer to step_failed
};

// function::kQuery. A file that is not a packed file is no failure: it gets the blank answer.
struct QueryAnswer {
  static constexpr u32 kSize = 14;
  static constexpr char kPacked = '@';
  static constexpr char kNotPacked = ' ';

  char mark = 0;  // left alone by a failure
  u32 magic = 0;
  u32 parameter_table_length = 0;
  u32 listing_size = 0;
};
struct QueryParameters {
  std::string_view packed_file;
  u32 answer_length = QueryAnswer::kSize;
  QueryAnswer answer;  // out
};

// function::kList. An area of the header that is longer than a segment is Reason::no_memory.
struct Listing {
  std::string packed_file;
  machine::FileTime written;  // of the packed file itself, as are the attributes
  u16 attributes = 0;
  std::optional<std::string> default_target;
  u8 header_flags = 0;
  std::string pack_list;
  std::string parameter_table;
  u32 entry_count = 0;  // directory entries are not counted
  u32 data_length = 0;  // of all entries, unpacked
};
struct ListParameters {
  std::string_view packed_file;
  u32 buffer_length = 0;  // at least the listing size that a query gave
  Listing listing;        // out
};

// function::kEnumerate. After Status::batch, deal with `entries`, set the status to go_on or
// step_failed, set `batch_size` again and call again with the same request. The run ends with
// Status::finished (Reason::no_more_entries is success, and may come with a last batch) or with
// Status::stopped. Dropping the parameter list ends it too.
struct EnumeratedEntry {
  static constexpr u8 kStamp = 0x40;
  static constexpr u8 kDelete = 0x80;
  static constexpr u8 kCompressed = 0x20;
  static constexpr u8 kStreamB = 0x10;

  std::string path;  // relative to the packed file's root
  u8 kind = 0;       // the bits above, and the read-only, hidden and system bits shifted left by 1
};
struct Enumeration;
struct EnumClose {
  void operator()(Enumeration* enumeration) const;
};
struct EnumerateParameters {
  std::string_view packed_file;
  std::vector<EnumeratedEntry>* entries = nullptr;  // the answer area; cleared for each batch
  u32 answer_length = 0;  // room for a batch: an entry takes its path's length and 7 bytes
  u32 start_index = 0;  // entries to pass over from the first; 0 goes on where the last batch ended
  u32 batch_size = 1;   // in: entries wanted; out: entries handed over
  std::unique_ptr<Enumeration, EnumClose> state;  // the service's
};

// function::kPack. A failure removes the packed file, once the pack has begun to write it.
struct PackRecord {
  static constexpr u8 kMustMatch = 0x02;  // an item that finds no file fails the pack
  static constexpr u8 kCompress = 0x04;
  static constexpr u8 kArchiveOnly = 0x08;  // only files whose archive attribute is set

  std::optional<std::string_view> prefix_file;  // its content goes in front
  std::string_view packed_file;
  std::string_view source_root;
  std::optional<std::string_view> default_target;
  u8 header_flags = 0;
  u8 options = 0;
  std::string_view pack_list;  // items, as pack_item() of pack/format.h makes them
  std::string_view parameter_table;
};

// function::kBackup: packs what unpacking the change file into the target would replace or delete,
// and a delete entry for what it would add, so that unpacking the backup undoes the change.
struct BackupParameters {
  std::string_view change_file;
  std::string_view backup_file;
  std::string_view target;
};

// function::kUnpack. After a failure each file at the target is untouched or complete, and the
// entries before it are kept. A power cut or a lost server may leave the file in hand unfinished or
// under another name, which the same unpack puts right when it is run again.
struct UnpackParameters {
  std::string_view packed_file;
  std::string_view target;  // empty: the default target that the packed file names
};

struct Request {
  static constexpr u16 kEnumerateVersion = 0x0400;

  u16 done = 0;  // 0 for a new request; the service sets it to 1
  u16 version = 0;
  u16 function = 0;
  Status status = Status::go_on;
  Failure failure;
  // A list that does not belong to the function is Reason::bad_request.
  std::variant<std::monostate, QueryParameters*, ListParameters*, EnumerateParameters*, PackRecord*,
               BackupParameters*, UnpackParameters*>
      parameters;
};

void Query2(Request& request);

// A whole request, for any function but the enumeration.
template <class Parameters>
Failure ask(u16 function, Parameters& parameters) {
  Request request{.function = function, .parameters = &parameters};
  Query2(request);
  return request.failure;
}

}  // namespace pack
