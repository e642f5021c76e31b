// The blocks as error records show them. Pointers mean nothing outside the process and are zero.
#include "platform/blocks/file_block.h"
#include "platform/blocks/path_block.h"
#include "platform/blocks/process_block.h"
#include "platform/blocks/storage_block.h"

namespace platform {
namespace {

using machine::le16;
using machine::le32;
using machine::Little;
using machine::Text;
using machine::Unused;
using Pointer = Unused<4>;

// Opens each of the images below with the same 34 bytes: 28 for the header and the two names, 6
// for the three words of the result. Later offsets build on it, so a change of its size moves all
// that follows.
struct Prefix {
  BlockHeader header;
  ModuleName caller;
  ModuleName service;
  le16 primary;
  le16 secondary;
  le16 auxiliary;
};
static_assert(sizeof(Prefix) == 34);

struct FileImage {
  Prefix prefix;
  Pointer name;
  Pointer target;
  Text<258> found_name;
  le32 size;
  Little<FileBlock::IfExists> if_exists;
  Little<FileBlock::IfMissing> if_missing;
  Little<FileBlock::Sharing> sharing;
  Little<FileBlock::Access> access;
  Little<FileBlock::Opened> opened;
  le16 copy_option;
  le16 delete_option;
  Unused<42> unused1;
  le16 handle;
  Little<i32> distance;
  Pointer position;
  Little<FileBlock::From> method;
  Pointer buffer;
  le16 count;
  Little<FileBlock::Commit> commit;
  le16 search_handle;
  Little<FileBlock::Search> search;
  le16 search_option;
  Unused<6> unused2;
};
// The total alone would miss two slips that cancel out, so one field in the middle is pinned as
// well. Up to `handle` there are 34 bytes of prefix, 8 of pointers, 258 of name, 4 of size, 10 of
// modes, 4 of options and 42 unused, which make 360.
static_assert(sizeof(FileImage) == FileBlock::kSize && offsetof(FileImage, handle) == 360);

struct StorageImage {
  Prefix prefix;
  Unused<4> unused1;
  machine::FarPtr storage;
  le16 size;
  le16 caller_flag;
  Unused<6> unused2;
};
// 34 + 4 + 4 + 2 + 2 + 6 = 52. A field that is added must be taken out of an unused stretch.
static_assert(sizeof(StorageImage) == StorageBlock::kSize);

struct ProcessImage {
  Prefix prefix;
  Pointer command_line;
  Unused<2> unused1;
  le16 process_id;
  le16 thread_id;
  le16 parent_id;
  Unused<18> unused2;
  Pointer environment;
  Unused<94> unused3;
};
static_assert(sizeof(ProcessImage) == ProcessBlock::kSize);

struct PathImage {
  Prefix prefix;
  Little<PathBlock::Operation> operation;
  Little<PathBlock::BreakAction> break_action;
  Little<PathBlock::BuildOption> build_option;
  Unused<264> unused1;
  Pointer configuration;
  Unused<10> unused2;
  Pointer full_path;
  Unused<12> unused3;
  char drive;
  Unused<3> unused4;
  Text<260> directory;
  Text<260> last_level;
  Text<256> name;
  Text<302> extension;
};
// The drive stands at 334: 34 of prefix, 6 of options, 264 unused, 4 of pointer, 10 unused, 4 of
// pointer and 12 unused. From there 1 + 3 + 260 + 260 + 256 + 302 bytes lead to the full 1416.
static_assert(sizeof(PathImage) == PathBlock::kSize && offsetof(PathImage, drive) == 334);

// Reads the result as it stands, so the block must have its final result before it is shown.
// `serve` keeps to this order, and the service's name is still in the block then.
Prefix prefix_of(const ServiceBlock& block) {
  const Triple& result = block.result;
  return {block.header,        block.caller,          block.service,
          result.pair.primary, result.pair.secondary, result.auxiliary};
}

template <machine::Record T>
Image render(const T& record) {
  const machine::ConstBytes bytes = machine::bytes_of(record);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

Image image(const FileBlock& block) {
  FileImage shown{.prefix = prefix_of(block),
                  .size = block.mode.size,
                  .if_exists = block.mode.if_exists,
                  .if_missing = block.mode.if_missing,
                  .sharing = block.mode.sharing,
                  .access = block.mode.access,
                  .opened = block.opened,
                  .copy_option = block.copy_option,
                  .delete_option = block.delete_option,
                  .handle = block.handle,
                  .distance = block.distance,
                  .method = block.method,
                  .count = block.count,
                  .commit = block.commit,
                  .search_handle = block.search_handle,
                  .search = block.search,
                  .search_option = block.search_option};
  shown.found_name.fill(block.found_name);
  return render(shown);
}

// `storage` is shown with its value, unlike the Pointer fields: it is a DOS address, not one of
// this process.
Image image(const StorageBlock& block) {
  return render(StorageImage{.prefix = prefix_of(block),
                             .storage = block.storage,
                             .size = block.size,
                             .caller_flag = block.caller_flag});
}

// The command line and the environment are left out of the initialiser, though the block holds
// them, and so show as zero.
Image image(const ProcessBlock& block) {
  return render(ProcessImage{.prefix = prefix_of(block),
                             .process_id = block.process_id,
                             .thread_id = block.thread_id,
                             .parent_id = block.parent_id});
}

// The four parts of the path appear in full, but `full_path` is a string and leaves only an empty
// pointer field. The record of a failed split therefore does not show the path that was refused.
Image image(const PathBlock& block) {
  return render(PathImage{.prefix = prefix_of(block),
                          .operation = block.operation,
                          .break_action = block.break_action,
                          .build_option = block.build_option,
                          .drive = block.drive,
                          .directory = block.directory,
                          .last_level = block.last_level,
                          .name = block.name,
                          .extension = block.extension});
}

}  // namespace platform
