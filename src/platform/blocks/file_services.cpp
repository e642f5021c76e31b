/*
 * Carries out the file services on a FileBlock. A member function such as FileBlock::read fills
 * the fields of one call and passes the block to its QXLCSP service, which has serve run the
 * worker function here. The worker checks the fields, makes the DOS calls and answers a Triple,
 * and the member function returns the pair from block.result. read and write look at the count
 * once more, because the bare services move at most 65,535 bytes and do not report a short write.
 */
#include <algorithm>

#include "platform/blocks/file_block.h"
#include "platform/blocks/frame.h"
#include "platform/calls/copy.h"
#include "platform/calls/process.h"
#include "platform/runtime/directory.h"

namespace platform {
namespace {

constexpr u16 kLastOption = 2;  // of a copy or a deletion
constexpr std::size_t kMaxCount = 0xFFFF;

// Open and delete answer these errors with kAccessConflict, where the general mapping would give
// kAccessDenied.
bool is_conflict(Error error) {
  return error == Error::access_denied || error == Error::sharing_violation;
}

// Only sharing needs a lower bound, since its values start at 1. A new block has 0 there, so an
// open whose mode was never filled in is refused.
bool is_valid(const FileBlock::OpenMode& mode) {
  return mode.if_exists <= FileBlock::IfExists::replace &&
         mode.if_missing <= FileBlock::IfMissing::create &&
         mode.sharing >= FileBlock::Sharing::deny_all &&
         mode.sharing <= FileBlock::Sharing::deny_none && mode.access <= FileBlock::Access::append;
}

Triple open_file(FileBlock& block) {
  FileBlock::OpenMode& mode = block.mode;
  if (!is_valid(mode)) return kBadParameter;
  const bool append = mode.access == FileBlock::Access::append;
  // DOS is asked for plain write access, and the move to the end below does the rest. This changes
  // the block itself, so the mode must be filled in anew for each open, as FileBlock::open does.
  if (append) mode.access = FileBlock::Access::write;

  // The fields are the halves of an open action and of an open mode.
  const u16 action = u16(mode.if_missing) << 4 | u16(mode.if_exists);
  // For example, deny_none with read_write gives 4 << 4 | 2 = 0x42, to which kNoInherit is added.
  const u16 dos_mode = machine::open_mode::kNoInherit | u16(mode.sharing) << 4 | u16(mode.access);
  Error error = DosOpen(block.name, block.handle, block.opened, 0, action, dos_mode);
  if (is_conflict(error) || error == Error::invalid_access) return {kAccessConflict, error};

  if (!failed(error) && append) {
    u32 end = 0;
    error = DosChgFilePtr(block.handle, 0, Origin::end, end);
    // The caller is told that the open failed and will not close the handle, so it is closed here.
    // The error that is answered stays that of the move.
    if (failed(error)) DosClose(block.handle);
  }
  return outcome(error);
}

Triple close_file(FileBlock& block) {
  const Error error = DosBufReset(block.handle);
  return outcome(failed(error) ? error : DosClose(block.handle));
}

Triple read_file(FileBlock& block) {
  const u16 asked = block.count;
  if (asked > block.buffer.size()) return kBadParameter;
  std::size_t read = 0;
  const Error error = DosRead(block.handle, block.buffer.first(asked), read);
  if (failed(error)) return outcome(error);
  block.count = u16(read);
  // At the end of the file 0 bytes are read, which is a short read too, unless 0 were asked for.
  return read < asked ? kShortRead : kOk;
}

Triple write_file(FileBlock& block, u16 asked) {
  if (block.commit > FileBlock::Commit::no || asked > block.data.size()) return kBadParameter;
  std::size_t written = 0;
  Error error = DosWrite(block.handle, block.data.first(asked), written);
  // After a failed write the count is the one asked for, after a good one the bytes written. A
  // refused request returns earlier and keeps the 0 that QXLCSPF3 put there.
  block.count = failed(error) ? asked : u16(written);
  if (!failed(error) && block.commit == FileBlock::Commit::yes) error = DosBufReset(block.handle);
  return outcome(error);
}

Triple seek_file(FileBlock& block) {
  // The cast needs From and Origin to have the same numbers for start, here and end.
  return outcome(DosChgFilePtr(block.handle, block.distance, Origin(block.method), block.position));
}

Triple search_outcome(Error error) {
  const Triple result = outcome(error);
  // The DOS error is kept beside the new pair. A path that is not found has a pair of its own and
  // passes unchanged.
  return result.pair == kNotFound ? Triple{kNothingFound, error} : result;
}

Triple find_file(FileBlock& block) {
  using namespace machine::attribute;
  block.search_handle = 1;
  if (block.search > FileBlock::Search::directories || block.search_option > 1) {
    return kBadParameter;
  }
  const bool directories = block.search == FileBlock::Search::directories;

  FindRecord found;
  Error error = DosFindFirst(block.name, kHidden | kSystem | (directories ? kDirectory : 0), found);
  if (failed(error)) return search_outcome(error);
  while (directories && !failed(error) && found.name.starts_with('.')) error = DosFindNext(found);

  block.found_name = found.name;
  DosCaseMap(block.found_name);
  const Triple result = search_outcome(error);
  return result.pair == kNothingFound ? kNothingFound : result;  // dot entries alone are no error
}

Triple delete_file(FileBlock& block) {
  if (block.delete_option > kLastOption) return kBadParameter;
  const Error error = remove_file(block.name);
  return is_conflict(error) ? Triple{kAccessConflict, error} : outcome(error);
}

Triple copy_file(FileBlock& block) {
  if (block.copy_option > kLastOption) return kBadParameter;
  const Error error = CopyWholeFile(block.target, block.name);
  // copy_failed has no row in the general mapping and would come out as unmapped.
  return error == Error::copy_failed ? Triple{kIoFailure, error} : outcome(error);
}

Pair run(void (*service)(FileBlock&), FileBlock& block) {
  service(block);
  return block.result.pair;
}

}  // namespace

void QXLCSPF0(FileBlock& block) { serve(block, "QXLCSPF0", open_file); }
void QXLCSPF1(FileBlock& block) { serve(block, "QXLCSPF1", close_file); }
void QXLCSPF2(FileBlock& block) { serve(block, "QXLCSPF2", read_file); }
void QXLCSPF4(FileBlock& block) { serve(block, "QXLCSPF4", seek_file); }
void QXLCSPF5(FileBlock& block) { serve(block, "QXLCSPF5", find_file); }
void QXLCSPFD(FileBlock& block) { serve(block, "QXLCSPFD", delete_file); }
void QXLCSPFE(FileBlock& block) { serve(block, "QXLCSPFE", copy_file); }

void QXLCSPF3(FileBlock& block) {
  // A request that is refused has written nothing.
  const u16 asked = std::exchange(block.count, 0);
  serve(block, "QXLCSPF3", [asked](FileBlock& request) { return write_file(request, asked); });
}

Pair FileBlock::open(std::string_view path, OpenMode how) {
  name = path;
  mode = how;
  return run(QXLCSPF0, *this);
}

Pair FileBlock::close(u16 file) {
  handle = file;
  return run(QXLCSPF1, *this);
}

Pair FileBlock::read(u16 file, machine::Bytes into) {
  handle = file;
  buffer = into;
  count = u16(std::min(into.size(), kMaxCount));
  // A buffer of 70,000 bytes asks for 65,535. Even when all of those arrive, the service's kOk
  // becomes kShortRead, because the buffer is not full.
  if (run(QXLCSPF2, *this) == kOk && count < into.size()) result = kShortRead;
  return result.pair;
}

Pair FileBlock::write(u16 file, machine::ConstBytes bytes, Commit then) {
  handle = file;
  data = bytes;
  count = u16(std::min(bytes.size(), kMaxCount));
  commit = then;
  // If 400 of 1,000 bytes fit, the service answers kOk with a count of 400, and only this
  // comparison makes it a failure. The 400 bytes stay written.
  if (run(QXLCSPF3, *this) == kOk && count < bytes.size()) result = outcome(Error::disk_full);
  return result.pair;
}

Pair FileBlock::seek(u16 file, i32 offset, From origin) {
  handle = file;
  distance = offset;
  method = origin;
  return run(QXLCSPF4, *this);
}

Pair FileBlock::find(std::string_view pattern, Search kind) {
  name = pattern;
  search = kind;
  return run(QXLCSPF5, *this);
}

Pair FileBlock::remove(std::string_view path) {
  name = path;
  delete_option = kLastOption;  // it makes no difference, but error records show it
  return run(QXLCSPFD, *this);
}

Pair FileBlock::copy(std::string_view from, std::string_view to) {
  name = from;
  target = to;
  copy_option = platform::copy_option::kReplace;
  return run(QXLCSPFE, *this);
}

}  // namespace platform
