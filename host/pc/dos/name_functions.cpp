/*
 * Answers the DOS functions that deal with names, drives and searches. A handler typically
 * resolves the name in the program's memory to a Path, turns away devices and special cases, and
 * passes the rest to the FileSystem of the path's drive, local or remote. Current drive, current
 * directories and transfer address live in the kernel's data area. A search lives in the program's
 * own memory at the transfer address, so find_next continues whichever search that address points
 * to at the time.
 */
#include "pc/dos/device_stream.h"
#include "pc/dos/functions.h"
#include "pc/dos/paths.h"

namespace pc::dos {
namespace {

using machine::FindData;
using machine::Function;
using machine::SearchBlock;

// file_system can give null, as the test in select_drive shows, and nothing checks for it here.
// Call this only with a path that was resolved without an error.
FileSystem& drive_of(Kernel& kernel, const Path& path) { return *file_system(kernel, path.drive); }

// For the functions that have no use for a device.
Result<Path> file_path(Kernel& kernel, FarPtr name) {
  Result<Path> path = resolve(kernel, name);
  if (path && device_named(kernel, *path)) return Error::access_denied;
  return path;
}

// For names where a missing piece means a missing directory: file_not_found becomes
// path_not_found, and other errors pass unchanged.
Result<Path> directory_path(Kernel& kernel, FarPtr name) {
  Result<Path> path = file_path(kernel, name);
  if (path.error() == Error::file_not_found) return Error::path_not_found;
  return path;
}

bool is_current_or_above(const Kernel& kernel, const Path& path) {
  return (current_path(kernel, path.drive).rest + '\\').starts_with(path.rest + '\\');
}

void select_drive(Kernel& kernel, Registers& r) {
  const u8 drive = machine::low(r.dx);
  // A drive that does not exist is ignored without an error. AL gets the number of drives either
  // way, so a program learns whether the change worked by asking for the current drive.
  if (file_system(kernel, drive) != nullptr) kernel.data.current_drive() = drive;
  r.set_al(kernel.data.drive_count());
}

void current_drive(Kernel& kernel, Registers& r) { r.set_al(kernel.data.current_drive()); }

void free_space(Kernel& kernel, Registers& r) {
  constexpr u16 kNoFigures = 0xFFFF;
  const std::optional<u8> drive = numbered_drive(kernel, machine::low(r.dx));
  const Result<DiskSpace> space =
      drive ? file_system(kernel, *drive)->space() : Error::invalid_drive;
  if (!space) {
    // This is a plain function, so the wrapper in add_function that records errors is not around
    // it. The error is stored here, and the program sees only FFFFh in AX.
    kernel.last_error = space.error();
    r.ax = kNoFigures;
    return;
  }
  // The product of AX, BX and CX is the free space in bytes: 4 sectors of 512 bytes and 1000 free
  // clusters make 2,048,000.
  r.ax = space->sectors_per_cluster;
  r.bx = space->free_clusters;
  r.cx = space->sector_size;
  r.dx = space->total_clusters;
}

Error make_directory(Kernel& kernel, Registers& r) {
  const Result<Path> path = directory_path(kernel, r.ds_dx());
  return path ? drive_of(kernel, *path).make_directory(*path) : path.error();
}

Error remove_directory(Kernel& kernel, Registers& r) {
  const Result<Path> path = directory_path(kernel, r.ds_dx());
  if (!path) return path.error();
  // An empty rest is the root, which cannot be removed.
  if (path->rest.empty()) return Error::access_denied;
  if (path->rest == current_path(kernel, path->drive).rest) return Error::current_directory;
  return drive_of(kernel, *path).remove_directory(*path);
}

Error change_directory(Kernel& kernel, Registers& r) {
  const Result<Path> path = directory_path(kernel, r.ds_dx());
  if (!path) return path.error();
  auto& current = kernel.data.current_directory(path->drive).path;
  // A path exactly as long as the field is refused too, so at least one byte stays over behind the
  // text.
  if (path->full().size() >= sizeof current) return Error::path_not_found;
  const Error error = drive_of(kernel, *path).enter_directory(*path);
  // Recorded only after the drive has accepted the directory, so a failed call leaves the old one
  // current. The current drive does not change, even if the path names another.
  if (!failed(error)) current.fill(path->full());
  return error;
}

Error current_directory(Kernel& kernel, Registers& r) {
  const std::optional<u8> drive = numbered_drive(kernel, machine::low(r.dx));
  if (!drive) return Error::invalid_drive;
  // Without the drive, unlike canonical_name, which stores the full path.
  store_text(r.ds_si(), current_path(kernel, *drive).rest);
  return Error::none;
}

Error remove(Kernel& kernel, Registers& r) {
  const Result<Path> path = file_path(kernel, r.ds_dx());
  return path ? drive_of(kernel, *path).remove(*path) : path.error();
}

Error rename(Kernel& kernel, Registers& r) {
  const Result<Path> from = file_path(kernel, r.ds_dx());
  if (!from) return from.error();
  const Result<Path> to = directory_path(kernel, r.es_di());
  if (!to) return to.error();
  // One FileSystem carries out the whole rename, so both names must be on its drive.
  if (from->drive != to->drive) return Error::not_same_device;
  // Renaming such a directory would leave the recorded current directory naming a path that is
  // gone.
  if (is_current_or_above(kernel, *from)) return Error::access_denied;
  return drive_of(kernel, *from).rename(*from, *to);
}

Error attributes(Kernel& kernel, Registers& r) {
  enum Subfunction { get, set };
  if (r.al() > set) return Error::invalid_function;
  // Not file_path, because a device must give file_not_found here and not access_denied.
  const Result<Path> path = resolve(kernel, r.ds_dx());
  if (!path) return path.error();
  if (device_named(kernel, *path)) return Error::file_not_found;
  if (r.al() == set) return drive_of(kernel, *path).set_attributes(*path, r.cx);
  return deliver(drive_of(kernel, *path).attributes(*path), r.cx);
}

Error canonical_name(Kernel& kernel, Registers& r) {
  const Result<Path> path = resolve(kernel, r.ds_si(), Wildcards::allowed);
  // Path keeps a separator at the end apart from the text, as a flag, so it is put back here.
  if (path) store_text(r.es_di(), path->full() + (path->trailing_separator ? "\\" : ""));
  return path.error();
}

void set_transfer_address(Kernel& kernel, Registers& r) {
  kernel.data.transfer_address() = r.ds_dx();
}

void transfer_address(Kernel& kernel, Registers& r) { r.set_es_bx(kernel.data.transfer_address()); }

// A block of zeros is a search with nothing more to find. A local one carries its drive from 1.
Error find_first(Kernel& kernel, Registers& r) {
  const Result<Path> pattern = resolve(kernel, r.ds_dx(), Wildcards::allowed);
  auto& found = machine::at<FindData>(kernel.data.transfer_address());
  // Cleared before the pattern's error is looked at, so that find_next after a failed call cannot
  // carry on an older search in the same memory.
  found.search = {};
  if (!pattern) return pattern.error();
  if (pattern->name.empty() || pattern->trailing_separator) return Error::no_more_files;

  if (const std::optional<std::string> device = device_named(kernel, *pattern)) {
    // The assignment also zeroes the search, so a device is found just once. The answer still
    // depends on whether check_parent accepts the directory in front of the name.
    found = {.attributes = machine::attribute::kDevice};
    found.name.fill(*device);
    return check_parent(kernel, *pattern);
  }

  const u8 drive = pattern->drive;
  // Drive 2 is stored as 3 if it is local, and as 2 with the kRemote bit if it is remote. The
  // handle starts at 0, and a local drive fills it in only when there is more to find.
  found.search = {.drive = u8(is_remote(kernel, drive) ? drive | SearchBlock::kRemote : drive + 1),
                  .name = folder::directory_form(pattern->name),
                  .attributes = machine::low(r.cx)};
  const Error error = drive_of(kernel, *pattern).find_first(*pattern, found);
  if (failed(error)) found.search = {};
  return error;
}

Error find_next(Kernel& kernel, Registers& /*r*/) {
  auto& found = machine::at<FindData>(kernel.data.transfer_address());
  const u8 number = found.search.drive & SearchBlock::kDriveMask;
  if (found.search.drive & SearchBlock::kRemote) {
    // The block lies in memory that the program can write to, so its drive number is checked
    // before it serves as an index.
    if (number >= kernel.network_drives.size()) return Error::no_more_files;
    return kernel.network_drives[number]->find_next(found);
  }
  // An emptied block has drive 0, which wraps to 255 here; no local drive has that number, so the
  // search ends.
  const auto local = kernel.local_drives.find(u8(number - 1));
  return local == kernel.local_drives.end() ? Error::no_more_files
                                            : local->second->find_next(found);
}

// The return type of a handler decides how it is added. Those that return an Error get carry and
// AX set by the kernel, while those that return void leave the flags as they were.
constexpr FunctionRow kFunctions[] = {
    {Function::select_drive, select_drive},
    {Function::current_drive, current_drive},
    {Function::set_transfer_address, set_transfer_address},
    {Function::transfer_address, transfer_address},
    {Function::free_space, free_space},
    {Function::make_directory, make_directory},
    {Function::remove_directory, remove_directory},
    {Function::change_directory, change_directory},
    {Function::remove, remove},
    {Function::attributes, attributes},
    {Function::current_directory, current_directory},
    {Function::find_first, find_first},
    {Function::find_next, find_next},
    {Function::rename, rename},
    {Function::canonical_name, canonical_name},
};

}  // namespace

FunctionTable name_functions() { return kFunctions; }

}  // namespace pc::dos
