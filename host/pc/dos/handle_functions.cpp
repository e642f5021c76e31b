/*
 * Opens files and devices for DOS programs and carries out what they then ask of a handle. The
 * functions that open or create build an OpenRequest and go through open_path, which chooses
 * between a device and the drive's file system; deliver puts the new handle into AX. Later calls
 * bring the handle in BX, and kernel.files leads from it to the open stream. Position, time and
 * date are kept in the stream's open-file entry, where seek and file_time work on them directly.
 */
#include <cstdio>

#include "pc/dos/device_stream.h"
#include "pc/dos/functions.h"
#include "pc/dos/paths.h"

namespace pc::dos {
namespace {

using machine::Function;
using machine::OpenFile;
using namespace machine::open_action;
using namespace machine::open_mode;

// The mode is checked before the path, so a bad mode is reported even if the path is bad too. A
// path with a separator at its end names a directory and cannot be opened.
Result<u16> open_path(Kernel& kernel, const Result<Path>& path, OpenRequest& request) {
  const u8 mode = u8(request.mode);
  if ((mode & kAccessMask) > kReadWrite || (mode & kSharingMask) > kDenyNone) {
    return Error::invalid_access;
  }
  if (!path) return path.error();
  if (path->trailing_separator) return Error::path_not_found;
  FileSystem& drive = *file_system(kernel, path->drive);

  // Devices come before files, so "C:\DIR\NUL.TXT" opens the device and the drive is asked only
  // whether DIR exists.
  if (const std::optional<std::string> device = device_named(kernel, *path)) {
    if (const Error error = check_parent(kernel, *path); failed(error)) return error;
    return open_device(kernel, *device, mode);
  }
  return kernel.files.open(mode,
                           [&](OpenFile& entry) { return drive.open(*path, request, entry); });
}

Error open(Kernel& kernel, Registers& r) {
  OpenRequest request{.mode = r.al()};
  return deliver(open_path(kernel, resolve(kernel, r.ds_dx()), request), r.ax);
}

Error create_with(Kernel& kernel, Registers& r, const Result<Path>& path, u8 action) {
  // When creating, a missing file is no reason to fail, so if resolving reports one, the program
  // hears that the path is wrong.
  if (path.error() == Error::file_not_found) return Error::path_not_found;
  OpenRequest request{.mode = kReadWrite, .action = action, .attributes = machine::low(r.cx)};
  return deliver(open_path(kernel, path, request), r.ax);
}

Error create(Kernel& kernel, Registers& r) {
  return create_with(kernel, r, resolve(kernel, r.ds_dx()), kCreateMissing | kReplaceExisting);
}

Error create_new(Kernel& kernel, Registers& r) {
  // Without kReplaceExisting, a file that is already there is not emptied.
  return create_with(kernel, r, resolve(kernel, r.ds_dx()), kCreateMissing);
}

// Appends a name that nobody has to the directory in the caller's buffer.
Error create_temporary(Kernel& kernel, Registers& r) {
  constexpr int kAttempts = 1000;
  std::string directory(machine::text_at(r.ds_dx(), sizeof(machine::NameBuffer)));
  // "C:\TMP" gets a separator; "C:\TMP\" and "C:" do not, and "C:" thus still means the current
  // directory of that drive.
  if (!kernel.charset.split(directory, "\\/:").back().empty()) directory += '\\';

  // The clock only gives a starting number, cut to 32 bits; each further attempt adds one.
  u32 number = u32(kernel.board.clock().now().time_since_epoch().count());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Eight hexadecimal digits and the NUL fill this exactly: 1A2Bh becomes "00001A2B".
    char name[sizeof "12345678"];
    std::snprintf(name, sizeof name, "%08X", number++);
    const Error error = create_with(kernel, r, resolve(kernel, directory + name), kCreateMissing);
    // The caller's buffer needs room for up to nine more characters, the separator and the name,
    // before the NUL.
    if (!failed(error)) store_text(r.ds_dx(), directory + name);
    // Only a name already taken is worth another number. Success leaves here as well, with the
    // handle in AX.
    if (error != Error::file_exists) return error;
  }
  return Error::access_denied;
}

Error extended_open(Kernel& kernel, Registers& r) {
  // DX holds two choices, for a file that exists and for one that does not. Each must be a known
  // one, and 0 is refused because it would neither open nor create.
  const bool known_action = (r.dx & kExistingMask) <= kReplaceExisting &&
                            (r.dx & ~kExistingMask) <= kCreateMissing && r.dx != 0;
  if (kernel.config.dos_major < 4 || r.al() != 0 || !known_action) return Error::invalid_function;
  OpenRequest request{
      .mode = r.bx, .action = u8(r.dx), .attributes = machine::low(r.cx), .extended = true};
  const Error error = deliver(open_path(kernel, resolve(kernel, r.ds_si()), request), r.ax);
  // The file system may change the outcome through the request. A device does not touch it, so it
  // is reported as opened.
  if (!failed(error)) r.cx = u16(request.outcome);
  return error;
}

Error close(Kernel& kernel, Registers& r) { return kernel.files.close(r.bx); }

Error read(Kernel& kernel, Registers& r) {
  return deliver(kernel.files.read(r.bx, r.ds_dx(), r.cx), r.ax);
}

Error write(Kernel& kernel, Registers& r) {
  return deliver(kernel.files.write(r.bx, r.ds_dx(), r.cx), r.ax);
}

Error seek(Kernel& kernel, Registers& r) {
  enum Origin { start, current, end };
  Stream* file = kernel.files.stream(r.bx);
  if (file == nullptr) return Error::invalid_handle;
  machine::le32& position = file->entry().position;
  // CX is the high half. The sum below wraps at 32 bits, which makes negative distances work:
  // position 10 plus FFFFFFFCh is 6.
  const u32 distance = u32{r.cx} << 16 | r.dx;
  switch (r.al()) {
    case start: position = distance; break;
    case current: position = position + distance; break;
    case end:
      // Left to the stream, because where the end lies depends on what is open; a device keeps its
      // position.
      if (const Error error = file->seek_from_end(i32(distance)); failed(error)) return error;
      break;
    default: return Error::invalid_function;
  }
  // The new position goes back in two halves: 12345h gives DX = 1 and AX = 2345h.
  r.dx = u16(position >> 16);
  r.ax = u16(position);
  return Error::none;
}

Error duplicate_handle(Kernel& kernel, Registers& r) {
  return deliver(kernel.files.duplicate(r.bx), r.ax);
}

Error force_handle(Kernel& kernel, Registers& r) { return kernel.files.force(r.bx, r.cx); }

Error file_time(Kernel& kernel, Registers& r) {
  enum Subfunction { get, set };
  // Only 0 and 1 are known, and this is settled before the handle is looked at.
  if (r.al() > set) return Error::invalid_function;
  Stream* file = kernel.files.stream(r.bx);
  if (file == nullptr) return Error::invalid_handle;
  OpenFile& entry = file->entry();
  if (r.al() == get) {
    r.cx = entry.time;
    r.dx = entry.date;
    return Error::none;
  }
  entry.time = r.cx;
  entry.date = r.dx;
  // Marks the time as set by the program. The entry must be complete before time_changed, which
  // takes no arguments and tells the stream only that the entry is new.
  entry.device_info = u16((entry.device_info | OpenFile::kTimeSet) & ~OpenFile::kNotWritten);
  return file->time_changed();
}

Error lock(Kernel& kernel, Registers& r) {
  enum Subfunction { take, release };
  if (r.al() > release) return Error::invalid_function;
  Stream* file = kernel.files.stream(r.bx);
  // The registers go along whole, as the range to lock is in them.
  return file == nullptr ? Error::invalid_handle : file->lock(r.al() == release, r);
}

Error commit(Kernel& kernel, Registers& r) {
  Stream* file = kernel.files.stream(r.bx);
  return file == nullptr ? Error::invalid_handle : file->commit();
}

// The table stays the one in the PSP.
Error set_handle_count(Kernel& /*kernel*/, Registers& r) {
  // Any count that fits the PSP's table succeeds without changing anything; a larger one is
  // refused.
  return r.bx <= sizeof(machine::Psp::handles) ? Error::none : Error::too_many_open_files;
}

constexpr FunctionRow kFunctions[] = {
    {Function::create, create},
    {Function::open, open},
    {Function::close, close},
    {Function::read, read},
    {Function::write, write},
    {Function::seek, seek},
    {Function::duplicate_handle, duplicate_handle},
    {Function::force_handle, force_handle},
    {Function::file_time, file_time},
    {Function::create_temporary, create_temporary},
    {Function::create_new, create_new},
    {Function::lock, lock},
    {Function::set_handle_count, set_handle_count},
    {Function::commit, commit},
    {Function::extended_open, extended_open},
};

}  // namespace

FunctionTable handle_functions() { return kFunctions; }

}  // namespace pc::dos
