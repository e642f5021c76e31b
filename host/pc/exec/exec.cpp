#include "pc/exec/exec.h"

#include <cstdio>

#include "pc/dos/paths.h"
#include "pc/exec/image.h"
#include "pc/scoped_value.h"
#include "pc/shell/shell.h"

namespace pc {
namespace {

using dos::Exit;
using dos::Result;
using machine::at;
using machine::Error;
using machine::Function;
using machine::Psp;
namespace arena = dos::arena;
namespace vectors = machine::vectors;

constexpr u8 kBreakKeyCode = 1;  // of the program that the PC was started for

constexpr u16 kInterruptsEnabled = 0x0200;
constexpr u8 kStayResidentVector = 0x27;

// These unwind whatever a child has called, back to where it was started.
struct Ended {};
struct BrokenOff {};

using VectorTable = std::array<FarPtr, 256>;

// What a child may leave in disorder.
class Snapshot {
 public:
  Snapshot() {
    for (const u16 block : arena::blocks()) headers_.emplace_back(block, arena::header_of(block));
  }
  void restore_vectors() const { at<VectorTable>({}) = vectors_; }
  void restore_memory_chain() const {
    for (const auto& [block, header] : headers_) arena::header_of(block) = header;
  }

 private:
  VectorTable vectors_ = at<VectorTable>({});
  std::vector<std::pair<u16, machine::MemoryBlock>> headers_;
};

// The local drives, which a child may have taken over or written across.
class LocalDrives {
 public:
  explicit LocalDrives(const dos::Kernel& kernel) {
    for (const auto& drive : kernel.local_drives) {
      machine::CurrentDirectory& entry = kernel.data.current_directory(drive.first);
      entries_.emplace_back(&entry, entry);
    }
  }
  // A mere change of directory lasts.
  void restore() const {
    for (const auto& [now, then] : entries_) {
      const bool same_drive =
          now->flags == then.flags && now->root_length == then.root_length &&
          now->path.view().starts_with(then.path.view().substr(0, then.root_length));
      if (!same_drive) *now = then;
    }
  }

 private:
  std::vector<std::pair<machine::CurrentDirectory*, machine::CurrentDirectory>> entries_;
};

std::string tail_at(FarPtr address) {
  if (!address) return {};
  const std::size_t length = std::min<std::size_t>(at<u8>(address), sizeof(Psp::tail) - 1);
  return std::string(machine::as_text(machine::memory(address + 1, length)));
}

Result<u16> allocate_for(const std::optional<Image>& image) {
  const u32 needed = image ? image->memory_needed() : machine::paragraphs(sizeof(Psp));
  const u32 size = std::min<u32>(image ? image->memory_wanted() : needed, arena::largest_free());
  if (size < needed) return Error::not_enough_memory;
  return arena::allocate(u16(size), arena::kOwnedByDos);
}

// There are no disks below DOS and no services of later PCs. Nothing must take that for success.
void refuse_other_services(Board& board) {
  constexpr std::pair<u8, u16> kRefusals[] = {
      {0x13, 0x0100},  // disk: invalid command
      {0x15, 0x8600},  // system: not supported
  };
  for (const auto& refusal : kRefusals) {
    board.install(refusal.first, [status = refusal.second](Registers& r) {
      r.ax = status;
      r.set_carry(true);
    });
  }
}

}  // namespace

struct Exec::Child {
  std::string path;
  std::string tail;
  std::optional<Image> image;  // none for the interpreter
  u16 environment = 0;
  u16 psp = 0;
};

Exec::Exec(dos::Kernel& kernel, Keyboard& keyboard, Console& console)
    : kernel_(kernel), keyboard_(keyboard), console_(console), cpu_(kernel.board) {
  kernel.add_function(Function::execute, [this](Registers& r) { return execute(r); });
  kernel.add_function(Function::exit_code, [&kernel](Registers& r) {
    const Exit exit = std::exchange(kernel.last_exit, {});
    r.ax = machine::word(u8(exit.cause), exit.code);
    return Error::none;
  });
  const auto stay_resident = [](Registers& r) {
    throw Crash{"tried to stay resident", at<FarPtr>(r.ss_sp())};
  };
  kernel.add_plain_function(Function::stay_resident, stay_resident);
  kernel.board.install(kStayResidentVector, stay_resident);
  refuse_other_services(kernel.board);

  const FarPtr dos = machine::vector_slot(vectors::kDos);
  kernel.board.install(vectors::kDos, [this, dos](Registers& r) {
    if (!inside_dos_ && !kernel_.halted) admit(r);
    const ScopedValue inside(inside_dos_, true);
    machine::call(dos, r);
  });
  // Unless a program takes it, Ctrl+C ends that program.
  kernel.board.install(vectors::kCtrlC, [](Registers& r) { r.set_carry(true); });
  keyboard.end_program = [this] {
    if (has_child_) throw BrokenOff{};
    dos::end_program(kernel_, {kBreakKeyCode, Exit::Cause::break_key});
  };
}

// What happens when a program calls DOS, before DOS has begun on the call.
void Exec::admit(const Registers& r) {
  const Function number{r.ah()};
  if (number == Function::read && r.cx > 0 && cpu_.guards(r.ds_dx().linear())) {
    throw Crash{"read into memory that is not its own", at<FarPtr>(r.ss_sp())};
  }
  // A program that is tidying up is left to it.
  if (number != Function::close && number != Function::free) keyboard_.deliver_break();
}

Error Exec::execute(const Registers& r) {
  if (r.al() != 0) return Error::invalid_function;
  const Result<dos::Path> path = dos::resolve(kernel_, r.ds_dx());
  if (!path) return path.error();
  // All that the caller has handed over is read before the first file call.
  const auto block = at<machine::ExecBlock>(r.es_bx());
  const std::vector<std::string> strings = dos::read_environment(
      block.environment != 0 ? block.environment
                             : dos::psp_at(kernel_.data.current_psp()).environment);
  Child child{char('A' + path->drive) + (":\\" + path->rest), tail_at(block.tail)};

  if (path->name != shell::kFileName) {
    Result<Image> image = Image::read(child.path);
    if (!image) return image.error();
    child.image = std::move(*image);
  }
  return load_and_run(child, strings);
}

Error Exec::load_and_run(Child& child, const std::vector<std::string>& strings) {
  const Snapshot before;
  const ScopedValue guard(cpu_.guarded, memory_to_guard());
  const Result<u16> environment = dos::make_environment(strings, child.path);
  if (!environment) return environment.error();
  const Result<u16> psp = allocate_for(child.image);
  if (!psp) {
    arena::free(*environment);
    return psp.error();
  }
  child.environment = *environment;
  child.psp = *psp;

  const LocalDrives drives(kernel_);
  run(child);
  drives.restore();
  before.restore_vectors();
  const bool damaged = arena::blocks().empty();
  before.restore_memory_chain();
  if (damaged) {
    report(child, "destroyed the chain of memory blocks");
    kernel_.last_exit = {Exit::kEndedByForce, Exit::Cause::critical_error};
  }
  return Error::none;
}

// Returns when the child has ended.
void Exec::run(const Child& child) {
  const Snapshot before;
  const ScopedValue parent(has_child_, true);
  const ScopedValue outside(inside_dos_, false);
  const ScopedValue programs(machine_code_, machine_code_);
  dos::begin_program(kernel_, child.psp, child.environment, [](Exit) { throw Ended{}; });
  Psp& psp = dos::psp_at(child.psp);
  psp.tail_length = u8(child.tail.size());
  (child.tail + '\r').copy(psp.tail, sizeof psp.tail);
  const Psp fresh = psp;

  // Ending it can fail in the same ways as running it.
  for (std::optional<Exit> verdict;;) {
    try {
      dos::end_program(kernel_, verdict ? *verdict : Exit{enter(child)});
    } catch (const Ended&) {
      return;
    } catch (const BrokenOff&) {
      verdict = {Exit::kEndedByForce, Exit::Cause::break_key};
    } catch (const Crash& crash) {
      char place[sizeof " at 0000:0000"];
      std::snprintf(place, sizeof place, " at %04X:%04X", u16{crash.address.segment},
                    u16{crash.address.offset});
      report(child, std::string(crash.reason) + place);
      verdict = {Exit::kEndedByForce, Exit::Cause::critical_error};
    }
    // None of its code may run any more, and DOS must find its handles.
    before.restore_vectors();
    psp.terminate_address = {};
    psp.handle_table = fresh.handle_table;
    psp.handle_count = fresh.handle_count;
  }
}

u8 Exec::enter(const Child& child) {
  if (!child.image) {
    return shell::Shell(kernel_.charset, dos::read_environment(child.environment)).run(child.tail);
  }
  machine_code_.push_back(child.psp);
  Registers r{.ds = child.psp, .es = child.psp, .flags = kInterruptsEnabled};
  const FarPtr entry = child.image->place(child.psp, arena::header_of(child.psp).size, r);
  cpu_.run_program(entry, r);
}

void Exec::report(const Child& child, std::string_view what) {
  console_.write(child.path + ' ' + std::string(what) + ".\r\n", Console::Stream::error);
}

// DOS, and the programs that are not machine code: no code of theirs runs on the processor, so no
// write to them is meant. Their environments are open to whoever knows the way.
std::vector<bool> Exec::memory_to_guard() const {
  std::vector<bool> guarded(arena::kEnd);
  const auto guard = [&guarded](u32 first, u32 end) {
    std::fill(guarded.begin() + first, guarded.begin() + end, true);
  };
  // The current directories are open to whoever wants to serve a drive.
  const auto paragraph = [](FarPtr address) { return address.linear() / machine::kParagraph; };
  guard(dos::DataArea::kSegment, paragraph(dos::DataArea::kCurrentDirectories));
  guard(paragraph(dos::DataArea::kFileTable), arena::kFirstHeader);
  for (const u16 block : arena::blocks()) {
    const machine::MemoryBlock& header = arena::header_of(block);
    const u16 owner = header.owner;
    if (owner == 0 || std::count(machine_code_.begin(), machine_code_.end(), owner) > 0) continue;
    guard(block - 1, block == dos::psp_at(owner).environment ? block : block + header.size);
  }
  return guarded;
}

}  // namespace pc
