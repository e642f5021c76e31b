/*
 * Lets host code use DOS as a program would, through registers and real-mode memory. Names and
 * data are copied into one fixed buffer that DOS can address, the call is made, and the answer is
 * copied out into ordinary strings and Results. Because every function here shares that buffer,
 * nothing may point into it across another call. File owns one handle and gives it back when it is
 * closed or destroyed.
 */
#include "pc/exec/dos_calls.h"

#include <cctype>
#include <exception>

#include "machine/dos_structures.h"
#include "pc/board.h"

namespace pc::calls {
namespace {

using machine::at;
using machine::call_dos;
using machine::FarPtr;
using machine::function;
using machine::Registers;

constexpr u16 kDataSize = 0x8000;

// It holds nothing from one call to the next.
struct Buffer {
  // Two slots, because rename, canonical_name and execute each need two texts at the same time.
  machine::Text<256> names[2];
  machine::ExecBlock exec;
  // Brings `data` to a paragraph boundary, since execute hands it over by its segment alone.
  machine::Unused<2> padding;
  char data[kDataSize];
};
static_assert(offsetof(Buffer, data) % machine::kParagraph == 0, "it may hold an environment");

Buffer& buffer() { return at<Buffer>(Board::kCallBuffer); }

// A name that does not fit becomes one that DOS refuses.
FarPtr put_name(std::string_view name, int slot = 0) {
  auto& field = buffer().names[slot];
  if (!field.assign(name)) field.fill("<");
  return machine::address_of(&field);
}

FarPtr put_data(std::string_view data) {
  // Copies no more than the buffer holds and adds no NUL, so callers split or measure their data
  // beforehand.
  data.copy(buffer().data, kDataSize);
  return machine::address_of(buffer().data);
}

// Uses the first name slot, so a second name in the same call has to go into slot 1.
Registers naming(std::string_view name, Registers r) {
  r.set_ds_dx(put_name(name));
  return r;
}

// Works on a copy of the registers, for calls where only success or failure matters.
Error call(Registers r) { return call_dos(r); }

u8 current_drive() {
  Registers r{.ax = function(Function::current_drive)};
  call_dos(r);
  return r.al();
}

}  // namespace

Error with_name(Function number, std::string_view name) {
  return call(naming(name, {.ax = function(number)}));
}

Error rename(std::string_view from, std::string_view to) {
  Registers r = naming(from, {.ax = function(Function::rename)});
  r.set_es_di(put_name(to, 1));
  return call(r);
}

Result<std::string> canonical_name(std::string_view name) {
  Registers r{.ax = function(Function::canonical_name)};
  r.set_ds_si(put_name(name));
  // Empties the second slot and gives its address as the place for the answer.
  r.set_es_di(put_name("", 1));
  if (const Error error = call(r); failed(error)) return error;
  return std::string(buffer().names[1].view());
}

bool is_directory(std::string_view name) {
  Registers r = naming(name, {.ax = function(Function::attributes)});
  if (!failed(call_dos(r))) return r.cx & machine::attribute::kDirectory;
  // Attributes fail for a missing name as well as for a root. Spelling the name out tells them
  // apart: only a root ends in a colon and a backslash.
  const Result<std::string> full = canonical_name(name);
  return full && full->ends_with(":\\");  // a root has no attributes
}

Result<std::vector<std::string>> find(std::string_view pattern) {
  Registers found{.ax = function(Function::transfer_address)};
  // The results arrive at whatever transfer address is current, and the search also keeps its
  // place there. The area must stay untouched until the loop ends, and what it held before is
  // lost.
  call_dos(found);
  std::vector<std::string> names;
  Error error = with_name(Function::find_first, pattern);
  for (; !failed(error); error = call({.ax = function(Function::find_next)})) {
    names.emplace_back(at<machine::FindData>(found.es_bx()).name.view());
  }
  // Running out of files is the normal end. Any other error discards the names found so far.
  if (error != Error::no_more_files) return error;
  if (names.empty()) return Error::file_not_found;
  return names;
}

bool select_drive(u8 drive) {
  call({.ax = function(Function::select_drive), .dx = drive});
  // The call reports no error for a bad drive, so the only proof is to ask which drive is current
  // now.
  return current_drive() == drive;
}

Result<std::string> current_directory(char letter) {
  const u8 drive = letter == 0 ? current_drive() : u8(std::toupper(u8(letter)) - 'A');
  // DOS counts drives from 1 here, with 0 for the current one, hence the added 1.
  Registers r{.ax = function(Function::current_directory), .dx = u8(drive + 1)};
  r.set_ds_si(put_name(""));
  if (const Error error = call(r); failed(error)) return error;
  // DOS answers without drive or leading backslash: DOS on drive 2 becomes C:\DOS, and an empty
  // answer becomes C:\.
  return char('A' + drive) + std::string(":\\").append(buffer().names[0].view());
}

u16 current_psp() {
  Registers r{.ax = function(Function::current_psp)};
  call_dos(r);
  return r.bx;
}

// The answer is dropped; what matters is that a DOS call is made.
void check_for_break() { current_drive(); }

Error write(u16 handle, std::string_view data) {
  // Goes in pieces of 32768 bytes, so 100000 bytes take four calls, the last with 1696. Empty data
  // makes no call at all, which matters because DOS cuts a file off at its position when asked to
  // write 0 bytes.
  while (!data.empty()) {
    const u16 count = u16(std::min<std::size_t>(data.size(), kDataSize));
    Registers r{.ax = function(Function::write), .bx = handle, .cx = count};
    r.set_ds_dx(put_data(data));
    if (const Error error = call_dos(r); failed(error)) return error;
    // A full disk is no error to DOS: it just writes fewer bytes than asked.
    if (r.ax != count) return Error::disk_full;
    data.remove_prefix(count);
  }
  return Error::none;
}

Result<u16> execute(std::string_view name, std::string_view tail,
                    const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& string : environment) block += string + '\0';
  // Two NULs, so that an empty environment also has the pair that programs look for.
  block.append(2, '\0');
  if (block.size() > kDataSize) return Error::bad_environment;
  // One place must remain for the carriage return that ends the tail.
  if (tail.size() >= sizeof(machine::Psp::tail)) return Error::buffer_too_small;

  // The tail goes into slot 1 with its length in front, so /A becomes the bytes 02 2F 41 0D. Slot
  // 0 is left for the program's name.
  buffer().exec = {put_data(block).segment,
                   put_name(char(tail.size()) + std::string(tail) + '\r', 1)};
  Registers r = naming(name, {.ax = function(Function::execute)});
  r.set_es_bx(machine::address_of(&buffer().exec));
  if (const Error error = call(r); failed(error)) return error;
  r = {.ax = function(Function::exit_code)};
  call_dos(r);
  // AL holds the program's code and AH the way it ended.
  return r.ax;
}

Result<File> File::from(Registers r) {
  if (const Error error = call_dos(r); failed(error)) return error;
  return File(r.ax);
}

Result<File> File::open(std::string_view name, u8 mode) {
  return from(naming(name, {.ax = function(Function::open, mode)}));
}

Result<File> File::open_at_end(std::string_view name, Content content) {
  Result<File> file = open(name, machine::open_mode::kReadWrite);
  // A device has no end to seek to, so it is returned as opened.
  if (!file || file->is_device()) return file;
  Result<u32> position = file->seek_from_end(0);
  // An empty file has no last byte to look at, and seeking to -1 would fail.
  if (content == Content::text && position && *position > 0) {
    position = file->seek_from_end(-1);
    const Result<std::string> last = position ? file->read(1) : position.error();
    // A 10-byte file that ends in the mark is left at position 9, so the next write replaces the
    // mark. The read moved on to 10, which is why another seek is needed.
    position = last ? file->seek_from_end(last->ends_with(kEndOfText) ? -1 : 0) : last.error();
  }
  if (!position) return position.error();
  return file;
}

Result<File> File::create(std::string_view name) {
  return from(naming(name, {.ax = function(Function::create)}));
}

Result<File> File::duplicate(u16 handle) {
  return from({.ax = function(Function::duplicate_handle), .bx = handle});
}

File::~File() noexcept(false) {
  // Closing is a DOS call and may throw. During unwinding a second exception would end the host
  // process, so the handle is then left open.
  if (std::uncaught_exceptions() == 0) close();
}

bool File::is_device() const {
  Registers r{.ax = function(Function::ioctl), .bx = handle_};
  return !failed(call_dos(r)) && (r.dx & machine::OpenFile::kDevice);
}

Result<std::string> File::read(std::size_t count) const {
  std::string data;
  while (data.size() < count) {
    Registers r{.ax = function(Function::read), .bx = handle_};
    r.cx = u16(std::min<std::size_t>(count - data.size(), kDataSize));
    r.set_ds_dx(put_data(""));
    if (const Error error = call_dos(r); failed(error)) return error;
    // Zero bytes mean the end of the file. The result may therefore be shorter than `count`
    // without an error.
    if (r.ax == 0) break;
    // The limit keeps the copy inside the buffer whatever count comes back in AX.
    data.append(buffer().data, std::min(r.ax, kDataSize));
  }
  return data;
}

Result<u32> File::seek_from_end(i32 distance) const {
  constexpr u8 kFromEnd = 2;
  Registers r{.ax = function(Function::seek, kFromEnd), .bx = handle_};
  // The distance is split into two halves, so -1 is passed as FFFFh in both CX and DX.
  r.cx = u16(u32(distance) >> 16);
  r.dx = u16(distance);
  if (const Error error = call_dos(r); failed(error)) return error;
  return u32{r.dx} << 16 | r.ax;
}

Error File::take_time_of(const File& other) const {
  enum Subfunction : u8 { get, set };
  Registers r{.ax = function(Function::file_time, get), .bx = other.handle_};
  if (const Error error = call_dos(r); failed(error)) return error;
  // Time and date are passed on in DOS's packed form, without being decoded.
  return call({.ax = function(Function::file_time, set), .bx = handle_, .cx = r.cx, .dx = r.dx});
}

Error File::stand_in_for(u16 handle) const {
  // Whatever `handle` had open is closed first. This File keeps its own handle, which still has to
  // be closed.
  return call({.ax = function(Function::force_handle), .bx = handle_, .cx = handle});
}

Error File::close() {
  if (handle_ == kClosed) return Error::none;
  // The handle is marked closed before the call, so the destructor does not try again if the close
  // fails or throws.
  return call({.ax = function(Function::close), .bx = std::exchange(handle_, kClosed)});
}

}  // namespace pc::calls
