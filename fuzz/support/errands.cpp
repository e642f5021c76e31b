/*
 * Uses an attached server drive through the DOS, copy, pack and redirector calls that a program
 * would make. run_attached() starts the redirector, attaches Z:, calls one errand from the table
 * and ends the session again. A call that fails is no finding, so an errand can also run over a
 * connection that misbehaves. Findings come from a damaged guard, from a count larger than was
 * asked for, and from a search that yields something other than a plain name.
 */
#include "support/errands.h"

#include <tuple>

#include "control/directories.h"
#include "control/oldest_file.h"
#include "machine/dos_memory.h"
#include "platform/calls/copy.h"
#include "platform/calls/drives.h"
#include "platform/calls/gate.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_file.h"
#include "redirector/redirector.h"
#include "support/rig.h"
#include "support/target.h"

namespace fuzz {
namespace {

using namespace platform;
using machine::Function;
using machine::Registers;

// The rig's constructor puts this file into FILESERV, which run_attached() attaches as Z:.
constexpr std::string_view kPackage = R"(Z:\APP.PKG)";

// A caller's buffer in conventional memory, where the sanitizer cannot see its ends.
class Guarded {
 public:
  // For a size of 20 it asks for 2068 bytes, and the caller's part begins at offset 1024. All of
  // it is filled, so a write from the buffer sends the filling as data.
  explicit Guarded(std::size_t size) : block_(kGuard + size + kGuard) {
    std::ranges::fill(block_.bytes(), kFilling);
  }
  // The check comes only when the object dies, so it must outlive every call that may write into
  // the buffer.
  ~Guarded() {
    const auto untouched = [](auto guard) { return std::ranges::count(guard, kFilling) == kGuard; };
    require(untouched(block_.bytes().first(kGuard)) && untouched(block_.bytes().last(kGuard)),
            "something was written outside the caller's buffer");
  }
  machine::FarPtr address() const { return machine::address_of(&block_.bytes()[kGuard]); }

 private:
  static constexpr std::ptrdiff_t kGuard = 1024;
  static constexpr std::byte kFilling{0xA5};

  machine::DosMemory block_;
};

void transfer(Function function, Handle handle, u16 size) {
  const Guarded buffer(size);
  Registers r{.ax = machine::function(function), .bx = handle, .cx = size};
  r.set_ds_dx(buffer.address());
  // On success AX holds the number of bytes moved, on failure an error code, which must not be
  // compared with the size.
  require(failed(dos(r)) || r.ax <= size, "more was moved than the caller asked for");
}

void read_package(u16 size) {
  const auto file = FileHandle::open(kPackage);
  if (!file) return;
  transfer(Function::read, file->get(), size);
  // Only 4 bytes are left from here, so the second read of 20 runs over the end of the file.
  std::ignore = file->seek(-4, Origin::end);
  transfer(Function::read, file->get(), size);
}

void write_new_file(u16 size) {
  const auto handle = dos_create_exclusive(R"(Z:\NEW.DAT)", 0);
  if (!handle) return;
  // Takes over the handle and closes it on return, after the commit and the setting of the time.
  const FileHandle file(*handle);
  transfer(Function::write, *handle, size);
  Registers commit{.ax = machine::function(Function::commit), .bx = *handle};
  dos(commit);
  DosIntSetFileTime(*handle, {.date = 0x1C8F, .time = 0x6420});
}

void append_and_read_lines(u16 size) {
  // The handle lives only in this block, so the file is closed before it is opened again for
  // reading. If the file exists already, its old lines are read instead.
  if (const auto file = FileHandle::create_new(R"(Z:\LINES.TXT)")) {
    file->write(machine::as_bytes(std::string(size, '\n')));
  }
  auto file = TextFile::open(R"(Z:\LINES.TXT)");
  // With a size of 20 there are 20 line feeds. The limit of 100 ends the loop even if the replies
  // never bring the end of the file.
  for (int lines = 0; file && lines < 100 && file->read_line(80);) ++lines;
}

void change_names(u16) {
  make_directory(R"(Z:\SUB)");
  make_directory(R"(Z:\SUB\DEEP)");
  // The names below have a drive but no backslash, so they are meant for this directory. The root
  // is made current again before the removal, for DOS does not remove a current directory.
  change_directory(R"(Z:\SUB)");
  std::ignore = current_directory('Z');
  std::ignore = FileHandle::create("Z:ONE");
  rename_file("Z:ONE", "Z:TWO");
  DosSetFileMode("Z:TWO", machine::attribute::kHidden);
  exists("Z:TWO");
  remove_file("Z:TWO");
  change_directory(R"(Z:\)");
  control::RemoveEmptyTree(R"(Z:\SUB)");
}

void look_around(u16) {
  Allocation space;
  DosQFSInfo(drive_number('Z'), space);
  for (const u16 attributes : {kAnyEntry, u16{machine::attribute::kVolumeLabel}}) {
    const Guarded found(sizeof(machine::FindData));
    // DOS writes each entry found to this address, so the guards also show a search that writes
    // too much.
    Registers address{.ax = machine::function(Function::set_transfer_address)};
    address.set_ds_dx(found.address());
    dos(address);
    Registers r{.ax = machine::function(Function::find_first), .cx = attributes};
    for (Error error = dos(r, R"(Z:\*.*)"); !failed(error); error = dos(r)) {
      const std::string_view name = machine::at<machine::FindData>(found.address()).name.view();
      require(!name.empty() && last_part(name) == name, "a search has found a path, not a name");
      // The call has overwritten the registers, so they are set anew before the loop's next
      // dos(r).
      r = {.ax = machine::function(Function::find_next)};
    }
  }
  std::string oldest;
  control::QXLACCRS(R"(Z:\*.*)", oldest);
}

void copy_a_tree(u16) {
  // The package goes to the server first, and the tree then comes back to the workstation, so
  // files are copied in both directions.
  make_directory(R"(Z:\TREE)");
  DosCopy(kPackage, R"(Z:\TREE)", copy_option::kReplace);
  DosCopy(R"(Z:\TREE)", Rig::kTarget, copy_option::kReplace);
}

void back_up_and_unpack(u16) {
  pack::BackupParameters backup{kPackage, R"(Z:\APP.BAK)", Rig::kTarget};
  call(pack::function::kBackup, backup);
  pack::UnpackParameters unpack{kPackage, Rig::kTarget};
  call(pack::function::kUnpack, unpack);
}

void attach_another(u16) {
  redirector::IfsAttachSrv("Y", "REQREPLY", "SERVER1");
  exists(R"(Y:\LOG)");
  redirector::IfsDetachSrv("Y");
}

constexpr Errand kErrands[] = {read_package, write_new_file, append_and_read_lines, change_names,
                               look_around,  copy_a_tree,    back_up_and_unpack,    attach_another};

}  // namespace

std::span<const Errand> errands() { return kErrands; }

// The NETBIOS hook must be in place before this is called. The session is ended even when
// attaching fails, and then the errand is skipped.
void run_attached(Errand errand, u16 size) {
  redirector::IfsStartReq(0, "WS01");
  if (redirector::IfsAttachSrv("Z", "FILESERV", "SERVER1") == redirector::Result::ok) errand(size);
  redirector::IfsEndReq();
}

}  // namespace fuzz
