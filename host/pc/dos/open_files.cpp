/*
 * Turns a program's handle into an open stream in two steps: the handle indexes a byte table that
 * the current PSP points at, and that byte indexes both the slots here and the entries in the data
 * area. A stream in a slot marks it as taken, while the entry's handle_count tells how many
 * handles share it: force and bequeath raise the count, release lowers it. As the handles are
 * those of the current PSP, a caller must have the right one set first.
 */
#include "pc/dos/open_files.h"

#include <algorithm>

#include "pc/dos/programs.h"

namespace pc::dos {
namespace {

using namespace machine::open_mode;

u8 access_of(const Stream& stream) { return stream.entry().mode & kAccessMask; }

}  // namespace

// Looked up in the PSP at each call, so a table that the program has moved or resized is followed
// at once.
std::span<u8> OpenFiles::handles() {
  const machine::Psp& psp = psp_at(data_.current_psp());
  const machine::Bytes table = machine::memory(psp.handle_table, psp.handle_count);
  return {reinterpret_cast<u8*>(table.data()), table.size()};
}

Result<u16> OpenFiles::free_handle() {
  const std::span<u8> table = handles();
  const auto unused = std::find(table.begin(), table.end(), kUnused);
  if (unused == table.end()) return Error::too_many_open_files;
  return u16(unused - table.begin());
}

Stream* OpenFiles::stream(u16 handle) {
  const std::span<u8> table = handles();
  // The second test is also what turns kUnused away, so there must be no more than 255 slots.
  if (handle >= table.size() || table[handle] >= slots_.size()) return nullptr;
  return slots_[table[handle]].stream.get();
}

Result<u16> OpenFiles::open(u8 mode, const Opener& opener) {
  // Handle and slot are both found before the opener runs, so a full table cannot leave a file
  // open with no handle to it.
  const Result<u16> handle = free_handle();
  if (!handle) return handle;
  const auto slot = std::find_if(slots_.begin(), slots_.end(), [](auto& s) { return !s.stream; });
  if (slot == slots_.end()) return Error::too_many_open_files;

  const u8 index = u8(slot - slots_.begin());
  machine::OpenFile& entry = data_.open_file(index);
  entry = {.mode = u16(mode & ~kNoInherit), .owner = data_.current_psp()};
  // When the opener fails, the slot still has no stream and the table still says kUnused, so both
  // stay free.
  Result<std::unique_ptr<Stream>> opened = opener(entry);
  if (!opened) return opened.error();
  entry.handle_count = 1;
  *slot = {std::move(*opened), !(mode & kNoInherit)};
  handles()[*handle] = index;
  return handle;
}

Result<u16> OpenFiles::duplicate(u16 handle) {
  const Result<u16> copy = free_handle();
  if (!copy) return copy;
  if (const Error error = force(handle, *copy); failed(error)) return error;
  return copy;
}

Error OpenFiles::force(u16 handle, u16 copy) {
  Stream* file = stream(handle);
  if (file == nullptr || copy >= handles().size()) return Error::invalid_handle;
  if (copy == handle) return Error::none;
  // If both handles already share a slot, its count of 2 drops to 1 here and rises to 2 again
  // below, so `file` stays valid.
  close(copy);
  handles()[copy] = handles()[handle];
  file->entry().handle_count = u16(file->entry().handle_count + 1);
  return Error::none;
}

Error OpenFiles::close(u16 handle) { return release(handle, true); }

Error OpenFiles::release(u16 handle, bool tell_owner) {
  if (stream(handle) == nullptr) return Error::invalid_handle;
  // The table byte is cleared before anything can fail, which frees the handle even when the close
  // answers an error.
  Slot& slot = slots_[std::exchange(handles()[handle], kUnused)];
  machine::OpenFile& entry = slot.stream->entry();
  // A redirector hears only of the last close: it would give the server's handle up at the first.
  if (entry.handle_count > 1) {
    entry.handle_count = u16(entry.handle_count - 1);
    return Error::none;
  }
  const std::unique_ptr<Stream> file = std::move(slot.stream);
  const Error error = tell_owner ? file->close() : Error::none;
  entry.handle_count = 0;
  return error;
}

Result<u16> OpenFiles::read(u16 handle, FarPtr buffer, u16 count) {
  Stream* file = stream(handle);
  if (file == nullptr) return Error::invalid_handle;
  if (access_of(*file) == kWrite) return Error::access_denied;
  return file->read(buffer, count);
}

Result<u16> OpenFiles::write(u16 handle, FarPtr buffer, u16 count) {
  Stream* file = stream(handle);
  if (file == nullptr) return Error::invalid_handle;
  if (access_of(*file) == kRead) return Error::access_denied;
  return file->write(buffer, count);
}

void OpenFiles::bequeath(machine::Psp& child) {
  for (std::size_t handle = 0; handle < std::size(child.handles); ++handle) {
    child.handles[handle] = kUnused;
    // The child keeps each inherited handle under its old number. Handles beyond the parent's
    // table answer null here and stay unused.
    Stream* file = stream(u16(handle));
    if (file == nullptr || !slots_[handles()[handle]].inheritable) continue;
    child.handles[handle] = handles()[handle];
    file->entry().handle_count = u16(file->entry().handle_count + 1);
  }
}

void OpenFiles::close_all(bool tell_owners) {
  for (std::size_t handle = 0; handle < handles().size(); ++handle) {
    release(u16(handle), tell_owners);
  }
}

}  // namespace pc::dos
