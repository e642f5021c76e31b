// The calls that open a file, and those that take its handle.
#include "platform/calls/drives.h"
#include "platform/calls/files.h"
#include "platform/calls/gate.h"
#include "platform/calls/process.h"

namespace platform {
namespace {

using machine::address_of;
using machine::Function;
using machine::Registers;
namespace open_action = machine::open_action;

constexpr u8 kGetTime = 0;
constexpr u8 kSetTime = 1;
constexpr u16 kMissingMask = 0xF0;  // of an open action
constexpr u8 kFirstVersionWithExtendedOpen = 4;

Result<Handle> handle_from(Registers r, std::string_view path) {
  if (const Error error = dos(r, path); failed(error)) return error;
  return r.ax;
}

// One read or write of memory that DOS can see. Answers the number of bytes moved.
Result<std::size_t> transfer(Function direction, Handle handle, machine::ConstBytes bytes) {
  // CX holds the count, so `bytes` must stay below 64K; in_pieces sees to that by cutting at
  // kTransferSize.
  Registers r{.ax = function(direction), .bx = handle, .cx = u16(bytes.size())};
  r.set_ds_dx(address_of(bytes.data()));
  if (const Error error = dos(r); failed(error)) return error;
  // The clamp keeps the callers from copying or counting more than the piece holds, whatever AX
  // says.
  return std::min<std::size_t>(r.ax, bytes.size());
}

Result<std::size_t> read_piece(Handle handle, machine::Bytes piece) {
  // address_of gives a null pointer for memory that DOS cannot see. The data then goes by way of
  // the transfer area, and just the bytes that arrived are copied on, so the rest of `piece` keeps
  // its contents.
  if (address_of(piece.data())) return transfer(Function::read, handle, piece);
  const auto staged = std::span(data_segment().transfer).first(piece.size());
  const auto count = transfer(Function::read, handle, staged);
  if (count) std::copy_n(staged.begin(), *count, piece.begin());
  return count;
}

Result<std::size_t> write_piece(Handle handle, machine::ConstBytes piece) {
  if (address_of(piece.data())) return transfer(Function::write, handle, piece);
  const auto staged = std::span(data_segment().transfer).first(piece.size());
  std::copy(piece.begin(), piece.end(), staged.begin());
  return transfer(Function::write, handle, staged);
}

// Moves `bytes` in as many pieces as DOS needs, and at least one, until one falls short.
template <class Span>
Error in_pieces(Result<std::size_t> (*move)(Handle, Span), Handle handle, Span bytes,
                std::size_t& moved) {
  std::size_t done = 0;
  // 100,000 bytes go as 65,520 and then 34,480. The condition stands at the end so that an empty
  // span still reaches DOS once: a write of no bytes has to get there to cut the file.
  do {
    const Span piece = bytes.subspan(done, std::min(bytes.size() - done, kTransferSize));
    const auto count = move(handle, piece);
    // `moved` keeps its old value here, although earlier pieces may have been transferred and have
    // advanced the file pointer.
    if (!count) return count.error();
    done += *count;
    // Without this stop the loop would ask again after the file's end or on a full disk, and would
    // not finish while the count stayed 0.
    if (*count < piece.size()) break;
  } while (done < bytes.size());
  moved = done;
  return Error::none;
}

}  // namespace

Result<Handle> dos_open(std::string_view path, u8 mode) {
  return handle_from({.ax = function(Function::open, mode)}, path);
}

Result<Handle> dos_create(std::string_view path, u16 attributes) {
  return handle_from({.ax = function(Function::create), .cx = attributes}, path);
}

Result<Handle> dos_create_new(std::string_view path, u16 attributes) {
  return handle_from({.ax = function(Function::create_new), .cx = attributes}, path);
}

Result<Handle> dos_create_exclusive(std::string_view path, u16 attributes) {
  if (dos_version().major_number < kFirstVersionWithExtendedOpen)
    return dos_create(path, attributes);
  // Extended open takes the name at DS:SI, since DX carries the action. The form of dos() that
  // puts a name at DS:DX does not fit, so the name is staged by hand.
  if (!stage(path, data_segment().name)) return Error::path_not_found;
  Registers r{.ax = function(Function::extended_open),
              .bx = machine::open_mode::kReadWrite | machine::open_mode::kDenyAll,
              .cx = attributes,
              .dx = open_action::kReplaceExisting | open_action::kCreateMissing};
  r.set_ds_si(address_of(&data_segment().name));
  if (const Error error = dos(r); failed(error)) return error;
  return r.ax;
}

Error DosOpen(std::string_view path, Handle& handle, OpenOutcome& outcome, u16 attributes,
              u16 action, u16 mode) {
  if (mode & kDriveMode) {
    // Just the first character of the path counts here, as the drive's letter. Nothing is opened
    // and `handle` is not written.
    return !path.empty() && AbsReadTest(path.front()) ? Error::none : Error::not_ready;
  }
  outcome = OpenOutcome::none;
  if (CheckName83(path) == NameForm::bad) return Error::name_not_8_3;

  // Opening the file is also the test of whether it exists. DOS takes the mode in AL, so the high
  // byte is dropped.
  Result<Handle> file = dos_open(path, machine::low(mode));
  if (file) {
    if ((action & open_action::kExistingMask) == 0) {
      // The open succeeded only to show that the file exists, so its handle goes back before the
      // refusal; otherwise it would stay in use with no one knowing its number.
      DosClose(*file);
      return Error::file_exists;
    }
    const bool for_writing = mode & machine::open_mode::kAccessMask;
    outcome = for_writing ? OpenOutcome::opened_for_writing : OpenOutcome::opened;
  } else if (file.error() == Error::file_not_found &&
             (action & kMissingMask) == open_action::kCreateMissing) {
    // dos_create empties a file that exists, so it is reached only once DOS has answered
    // file_not_found. Another error, such as path_not_found for a missing directory, goes to the
    // caller as it is.
    file = dos_create(path, attributes);
    outcome = OpenOutcome::created;
  }
  if (file) handle = *file;
  return file.error();
}

Error DosClose(Handle handle) {
  Registers r{.ax = function(Function::close), .bx = handle};
  return dos(r);
}

Error DosRead(Handle handle, machine::Bytes buffer, std::size_t& read) {
  return in_pieces(read_piece, handle, buffer, read);
}

Error DosWrite(Handle handle, machine::ConstBytes data, std::size_t& written) {
  return in_pieces(write_piece, handle, data, written);
}

Error DosChgFilePtr(Handle handle, i32 distance, Origin origin, u32& position) {
  // DOS would take this for a position far beyond the end.
  if (origin == Origin::start && distance < 0) return Error::seek_error;
  // The signed distance is split into two words: -2 sends CX = FFFFh and DX = FFFEh. The new
  // position comes back the same way, so DX = 1 and AX = 2 mean 65,538.
  Registers r{.ax = function(Function::seek, u8(origin)),
              .bx = handle,
              .cx = u16(u32(distance) >> 16),
              .dx = u16(distance)};
  const Error error = dos(r);
  if (!failed(error)) position = u32{r.dx} << 16 | r.ax;
  return error;
}

Error DosIntGetFileTime(Handle handle, machine::FileTime& time) {
  Registers r{.ax = function(Function::file_time, kGetTime), .bx = handle};
  const Error error = dos(r);
  // The date travels in DX and the time in CX. DosIntSetFileTime relies on the same pairing, so a
  // time read here can be set on another file unchanged.
  if (!failed(error)) time = {.date = r.dx, .time = r.cx};
  return error;
}

Error DosIntSetFileTime(Handle handle, machine::FileTime time) {
  Registers r{.ax = function(Function::file_time, kSetTime),
              .bx = handle,
              .cx = time.time,
              .dx = time.date};
  return dos(r);
}

}  // namespace platform
