/*
 * Carries out the calls of a remote drive by passing them to a redirector through the multiplex
 * interrupt. Names, modes and search state go into fixed fields of the DOS data area, ES:DI points
 * at the structure concerned, and one more word goes on the stack. Those fields are shared by all
 * network drives, so they are filled just before each call that needs them. If no redirector takes
 * the call, the kernel's own handler at the end of the chain answers invalid_function.
 */
#include "pc/dos/network_drive.h"

namespace pc::dos {
namespace {

using machine::FindData;
using machine::le16;
using machine::OpenFile;
using machine::Redirected;
using namespace machine::open_action;

// In the high byte of a create's parameter: the file must not exist.
constexpr u8 kCreateNew = 0x01;
// With these attributes a lookup by name also matches hidden and system files and directories.
// find_first puts the program's own choice in their place.
constexpr u8 kFindsAnything =
    machine::attribute::kHidden | machine::attribute::kSystem | machine::attribute::kDirectory;

// The parameter is placed as if it had been pushed before the interrupt: it takes the last two
// bytes below kStackTop, and SS:SP points at it. The answer comes back in registers, which is why
// callers keep a variable of their own for it.
Error hand_over(Redirected call, Registers& registers, u16 parameter = 0) {
  constexpr FarPtr kParameter =
      machine::far_ptr(DataArea::kSegment, DataArea::kStackTop.offset - sizeof(le16));
  machine::at<le16>(kParameter) = parameter;
  registers.set_ss_sp(kParameter);
  registers.ax = machine::word(machine::kRedirectorFunction, u8(call));
  machine::interrupt(machine::vectors::kMultiplex, registers);
  if (!registers.carry()) return Error::none;
  // Carry with 0 in AX names no error, and passing the 0 on could make the failure look like a
  // success.
  return registers.ax == 0 ? Error::unexpected_network_error : Error{registers.ax};
}

// The structure must lie in the memory of the PC, such as the data area or an open file's entry,
// since the redirector reaches it by a far address.
Registers pointing_at(const void* structure) {
  Registers registers;
  registers.set_es_di(machine::address_of(structure));
  return registers;
}

class NetworkFile : public Stream {
 public:
  NetworkFile(DataArea& data, OpenFile& entry) : Stream(entry), data_(data) {}

  Result<u16> read(FarPtr buffer, u16 count) override {
    return transfer(Redirected::read, buffer, count);
  }
  Result<u16> write(FarPtr buffer, u16 count) override {
    return transfer(Redirected::write, buffer, count);
  }
  Error seek_from_end(i32 distance) override {
    Registers registers = pointing_at(&entry());
    // The high word goes into CX and the low one into DX: a distance of -10 is FFFFFFF6h, so CX is
    // FFFFh and DX is FFF6h.
    registers.cx = u16(u32(distance) >> 16);
    registers.dx = u16(distance);
    return hand_over(Redirected::seek_from_end, registers);
  }
  // The offset stays in CX:DX. Of the length, the high word stays in SI and the low one is pushed.
  Error lock(bool release, const Registers& range) override {
    Registers registers = range;
    registers.set_es_di(machine::address_of(&entry()));
    // The low word of the length is taken from range, because DI in registers now holds the offset
    // of the entry.
    return hand_over(release ? Redirected::unlock : Redirected::lock, registers, range.di);
  }
  Error commit() override { return ask(Redirected::commit); }
  Error close() override { return ask(Redirected::close); }

 private:
  Error ask(Redirected call) {
    Registers registers = pointing_at(&entry());
    return hand_over(call, registers);
  }

  // The buffer stands in for the transfer address meanwhile. The redirector moves the position.
  Result<u16> transfer(Redirected call, FarPtr buffer, u16 count) {
    Registers registers = pointing_at(&entry());
    registers.cx = count;
    const FarPtr programs_own = std::exchange(data_.transfer_address(), buffer);
    const Error error = hand_over(call, registers);
    // Restored before the error is looked at, so that the program gets its own address back on
    // both ways out.
    data_.transfer_address() = programs_own;
    if (failed(error)) return error;
    // CX went in as the number of bytes wanted and comes back as the number moved.
    return registers.cx;
  }

  DataArea& data_;
};

}  // namespace

// Fills the fields that calls by name share and returns registers that point at the drive's
// current directory. Whoever needs another value in search_attributes must write it afterwards.
Registers NetworkDrive::prepare(const Path& path) {
  data_.field<machine::NameBuffer>(data_.layout().first_name).fill(path.full());
  data_.field<u8>(data_.layout().search_attributes) = kFindsAnything;
  return pointing_at(&data_.current_directory(drive_));
}

Error NetworkDrive::ask(Redirected call, const Path& path, u16 parameter) {
  Registers registers = prepare(path);
  return hand_over(call, registers, parameter);
}

Result<std::unique_ptr<Stream>> NetworkDrive::open(const Path& path, OpenRequest& request,
                                                   OpenFile& entry) {
  // Called only for the fields it fills. Its registers are dropped, because the calls that open a
  // file need ES:DI at the entry.
  prepare(path);
  data_.field<u8>(data_.layout().open_mode) = u8(request.mode);
  Registers registers = pointing_at(&entry);
  Error error = Error::none;
  if (request.extended) {
    error = open_extended(path, request, entry);
  } else if (request.action == kOpenExisting) {
    error = hand_over(Redirected::open, registers, request.mode);
  } else {
    // With attributes of 20h, the parameter is 0020h if an existing file may be replaced and 0120h
    // if there must be none.
    const u8 kind = request.action & kReplaceExisting ? 0 : kCreateNew;
    error = hand_over(Redirected::create, registers, machine::word(kind, request.attributes));
  }
  if (failed(error)) return error;
  return {std::make_unique<NetworkFile>(data_, entry)};
}

Error NetworkDrive::open_extended(const Path& path, OpenRequest& request, OpenFile& entry) {
  using Outcome = folder::File::Outcome;
  const u8 if_it_exists = request.action & kExistingMask;
  // If the action has nothing for an existing file, a call that succeeds must have created one. If
  // it does not create missing files, success means that the file was there. Only an action that
  // allows both needs the lookup below.
  bool exists = if_it_exists != 0;
  // Not every redirector says what it did. Where the action leaves that open, look beforehand.
  if (exists && (request.action & kCreateMissing)) {
    const Error error = attributes(path).error();
    // A failing network says nothing about the file, so the call ends here. Any other error counts
    // as a missing file.
    if (is_network_failure(error)) return error;
    exists = !failed(error);
  }
  const Outcome kept = if_it_exists == kReplaceExisting ? Outcome::replaced : Outcome::opened;
  // Set before the call, so it means something only if the call succeeds. For an action that
  // replaces or creates, a failed lookup gives created and a successful one gives replaced.
  request.outcome = exists ? kept : Outcome::created;

  data_.field<le16>(data_.layout().extended_action) = request.action;
  data_.field<le16>(data_.layout().extended_attributes) = request.attributes;
  data_.field<le16>(data_.layout().extended_mode) = request.mode;
  Registers registers = pointing_at(&entry);
  return hand_over(Redirected::extended_open, registers, request.attributes);
}

Result<u16> NetworkDrive::attributes(const Path& path) {
  Registers registers = prepare(path);
  if (const Error error = hand_over(Redirected::get_attributes, registers); failed(error)) {
    return error;
  }
  return registers.ax;
}

Error NetworkDrive::set_attributes(const Path& path, u16 attributes) {
  return ask(Redirected::set_attributes, path, attributes);
}

Error NetworkDrive::remove(const Path& path) { return ask(Redirected::remove, path); }

Error NetworkDrive::rename(const Path& from, const Path& to) {
  // prepare, which ask calls next, writes only the first name, so the second one stays in place.
  data_.field<machine::NameBuffer>(data_.layout().second_name).fill(to.full());
  return ask(Redirected::rename, from);
}

Error NetworkDrive::make_directory(const Path& path) {
  return ask(Redirected::make_directory, path);
}

Error NetworkDrive::remove_directory(const Path& path) {
  return ask(Redirected::remove_directory, path);
}

Error NetworkDrive::enter_directory(const Path& path) {
  return ask(Redirected::change_directory, path);
}

Error NetworkDrive::find_first(const Path& pattern, FindData& found) {
  const Registers registers = prepare(pattern);
  // Must follow prepare, which has just written kFindsAnything to this field.
  data_.field<u8>(data_.layout().search_attributes) = found.search.attributes;
  return search(Redirected::find_first, registers, found);
}

Error NetworkDrive::find_next(FindData& found) {
  // No name is prepared, since the search block says where to go on.
  return search(Redirected::find_next, pointing_at(&data_.current_directory(drive_)), found);
}

Error NetworkDrive::search(Redirected call, Registers registers, FindData& found) {
  auto& block = data_.field<machine::SearchBlock>(data_.layout().search_block);
  // The redirector works on the copy in the data area. The program's block is replaced by it only
  // after a success, so an error other than no_more_files leaves the search as it was.
  block = found.search;
  const Error error = hand_over(call, registers);
  // The server may give the handle of a finished search to another, so the block is made one that
  // has nothing more to find.
  if (error == Error::no_more_files) found.search = {};
  if (failed(error)) return error;

  const auto& entry = data_.field<machine::DirectoryEntry>(data_.layout().found_entry);
  // Assigning the whole structure also clears the old name. The directory's padded form is then
  // turned into the usual one, such as README.TXT.
  found = {block, entry.attributes, entry.time, entry.date, entry.size};
  found.name.fill(folder::dotted_form(entry.name));
  return Error::none;
}

Result<DiskSpace> NetworkDrive::space() {
  Registers r = pointing_at(&data_.current_directory(drive_));
  if (const Error error = hand_over(Redirected::disk_space, r); failed(error)) return error;
  // The redirector answers with the total in BX and the free clusters in DX, the reverse of what
  // free_space hands to programs. Only AL counts the sectors, so AH is left out.
  return DiskSpace{.sectors_per_cluster = r.al(),
                   .sector_size = r.cx,
                   .free_clusters = r.dx,
                   .total_clusters = r.bx};
}

}  // namespace pc::dos
