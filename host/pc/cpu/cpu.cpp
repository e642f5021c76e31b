#include "pc/cpu/cpu.h"

#include <cstring>

#include "machine/dos.h"
#include "machine/dos_structures.h"
#include "pc/bios/data_area.h"
#include "pc/cpu/instruction.h"
#include "pc/scoped_value.h"

// Last, because it defines u8 and its like as macros.
#include <x86emu.h>

namespace pc {
namespace {

using machine::at;
using machine::far_ptr;

constexpr u32 kTickCount = kBiosData.linear() + offsetof(BiosData, ticks);
constexpr u32 kProtectedMode = 1;  // in CR0
constexpr u8 kDivideError = 0;

constexpr int kInstructionsPerSlice = 20000;
constexpr int kClockReadingsThatMeanWaiting = 500;

constexpr std::string_view kInvalid = "met an invalid instruction";
constexpr std::string_view kOverflow = "divided by zero, or overflowed in a division";
constexpr std::string_view kHalted = "halted for good";

struct Frame {
  FarPtr return_address;
  machine::le16 flags;
};

}  // namespace

// What the emulator calls. Nothing may be thrown from here, so routines run between its runs.
struct Cpu::Hooks {
  static Cpu& of(x86emu_t* emulator) { return *static_cast<Cpu*>(emulator->_private); }

  static int before_instruction(x86emu_t* emulator) { return !of(emulator).inspect_instruction(); }

  static int interrupt(x86emu_t* emulator, u8 vector, unsigned type) {
    return !of(emulator).take_interrupt(vector, type != INTR_TYPE_SOFT);
  }

  static unsigned access(x86emu_t* emulator, u32 address, u32* value, unsigned type) {
    Cpu& cpu = of(emulator);
    const unsigned width = type & 0xFF;
    const unsigned kind = type & ~0xFFU;
    const u32 size = width == X86EMU_MEMIO_32 ? 4 : width == X86EMU_MEMIO_16 ? 2 : 1;
    cpu.slice_.used_memory |= kind != X86EMU_MEMIO_X;
    if (kind == X86EMU_MEMIO_W) {
      for (u32 i = 0; i < size; ++i) cpu.store(address + i, u8(*value >> 8 * i));
    } else if (kind != X86EMU_MEMIO_O) {
      *value = 0;
      for (u32 i = 0; i < size; ++i) {
        *value |= u32{kind == X86EMU_MEMIO_I ? u8{0xFF} : cpu.load(address + i)} << 8 * i;
      }
    }
    return 0;
  }
};

Cpu::Cpu(Board& board)
    : board_(board),
      memory_(board.memory({}, machine::kMemorySize)),
      emulator_(x86emu_new(0, 0)),
      return_address_(board.add_routine([](Registers&) {})),
      absolute_read_(machine::vector_slot(machine::vectors::kAbsoluteRead)) {
  emulator_->_private = this;
  x86emu_set_code_handler(emulator_, Hooks::before_instruction);
  x86emu_set_intr_handler(emulator_, Hooks::interrupt);
  x86emu_set_memio_handler(emulator_, Hooks::access);
  board.run_code = [this](FarPtr entry, Registers& r) { run_handler(entry, r); };
}

Cpu::~Cpu() { x86emu_done(emulator_); }

void Cpu::run_program(FarPtr entry, const Registers& registers) {
  const ScopedValue outer(emulator_->x86, emulator_->x86);
  const ScopedValue watched(in_handler_, false);
  set_registers(registers);
  jump(entry);
  for (;;) advance();
}

void Cpu::run_handler(FarPtr entry, Registers& r) {
  const FarPtr stack = r.ss_sp();
  const ScopedValue outer(emulator_->x86, emulator_->x86);
  const ScopedValue frame(at<Frame>(stack), Frame{return_address_, r.flags});
  const ScopedValue trusted(in_handler_, true);
  set_registers(r);
  jump(entry);
  while (here() != return_address_) advance();
  r = registers();
  r.set_ss_sp(stack);
}

void Cpu::advance() { board_.routine_at(here()) != nullptr ? call_routine() : run_slice(); }

// The routine's flags go back to the caller in place of those in the frame.
void Cpu::call_routine() {
  const FarPtr routine = here();
  Registers r = registers();
  const FarPtr stack = r.ss_sp();
  const Frame frame = at<Frame>(stack);
  r.flags = frame.flags;
  board_.call(routine, r);
  // An absolute disk read leaves the flags on the stack for its caller to take off.
  r.set_ss_sp(stack + (routine == absolute_read_ ? sizeof(FarPtr) : sizeof(Frame)));
  set_registers(r);
  jump(frame.return_address);
}

void Cpu::run_slice() {
  const Registers before = registers();
  const FarPtr start = here();
  slice_ = {};
  emulator_->x86.mode &= ~_MODE_HALTED;
  x86emu_run(emulator_, 0);

  const Slice slice = slice_;
  const Registers after = registers();
  const FarPtr last = far_ptr(emulator_->x86.saved_cs, u16(emulator_->x86.saved_eip));
  if (!slice.crash.empty()) throw Crash{slice.crash, last};
  if (slice.halted) {
    // No handler of a hardware interrupt runs, so a loop that looks at nothing never ends.
    const bool in_vain =
        !slice.used_memory && here() == start && std::memcmp(&before, &after, sizeof after) == 0;
    if (in_vain || !(after.flags & F_IF)) throw Crash{kHalted, last};
  }
  if (slice.halted || slice.clock_readings > kClockReadingsThatMeanWaiting) {
    board_.idle();
  } else if ((since_service_ += slice.instructions) >= kInstructionsPerSlice) {
    since_service_ = 0;
    board_.service();
  }
}

// Whether the emulator is to carry out the instruction that it has come to.
bool Cpu::inspect_instruction() {
  finish_shift();
  if (!slice_.crash.empty() || slice_.halted || board_.routine_at(here()) != nullptr) return false;
  if (++slice_.instructions > kInstructionsPerSlice) return false;

  x86emu_regs_t& x86 = emulator_->x86;
  x86.saved_cs = x86.R_CS;
  x86.saved_eip = x86.R_EIP;
  if (x86.R_CR0 & kProtectedMode) return crash("left real mode");
  const Instruction next = classify(at<std::array<u8, Instruction::kLookAhead>>(
      machine::address_of(&memory_[here().linear() % memory_.size()])));
  switch (next.kind) {
    using enum Instruction::Kind;
    case invalid: return crash(kInvalid);
    case no_code: return crash("ran off its code");
    case endless_jump: return crash(kHalted);
    case halt: slice_.halted = true; return true;
    case coprocessor:  // without one, nothing happens
      x86.R_IP += next.length;
      return false;
    // The lowest dividend overflows with any divisor, and with -1 it would trap on the host.
    case signed_divide_16: return x86.R_DX != 0x8000 || x86.R_AX != 0 || crash(kOverflow);
    case signed_divide_32: return x86.R_EDX != 0x80000000 || x86.R_EAX != 0 || crash(kOverflow);
    case halve_signed:  // the emulator forgets to clear the flag
      x86.R_FLG &= ~F_OF;
      break;
    case shift_by_cl: prepare_shift(next.longest_shift); break;
    case ordinary: break;
  }
  return true;
}

// The processor takes five bits of the count, and keeps its flags when they are 0. The emulator
// does neither, and lets the count of a signed shift wrap round.
void Cpu::prepare_shift(u8 longest) {
  constexpr u8 kCountMask = 31;
  x86emu_regs_t& x86 = emulator_->x86;
  slice_.before_shift = {x86.R_CL, x86.R_FLG};
  x86.R_CL = std::min(u8(x86.R_CL & kCountMask), longest);
}

void Cpu::finish_shift() {
  const auto before = std::exchange(slice_.before_shift, std::nullopt);
  if (!before) return;
  x86emu_regs_t& x86 = emulator_->x86;
  if (x86.R_CL == 0) x86.R_FLG = before->flags;
  x86.R_CL = before->count;
}

// Whether the emulator is to go through the vector table. An empty vector does nothing.
bool Cpu::take_interrupt(u8 vector, bool is_exception) {
  const FarPtr handler = machine::vector_slot(vector);
  if (!is_exception) return bool(handler);
  if (vector != kDivideError) return crash(kInvalid);
  return (handler && board_.routine_at(handler) == nullptr) || crash(kOverflow);
}

u8 Cpu::load(u32 address) {
  slice_.clock_readings += address == kTickCount;
  return u8(memory_[address % memory_.size()]);
}

bool Cpu::guards(u32 address) const {
  const u32 paragraph = address / machine::kParagraph;
  return !in_handler_ && paragraph < guarded.size() && guarded[paragraph];
}

void Cpu::store(u32 address, u8 value) {
  address %= memory_.size();
  if (guards(address)) {
    crash("wrote to memory that is not its own");
  } else if (address < Board::kRom.linear() && slice_.crash.empty()) {
    memory_[address] = std::byte{value};
  }
}

// Answers false: whatever was asked is not to be done.
bool Cpu::crash(std::string_view reason) {
  slice_.crash = reason;
  x86emu_stop(emulator_);
  return false;
}

FarPtr Cpu::here() const { return far_ptr(emulator_->x86.R_CS, emulator_->x86.R_IP); }

void Cpu::jump(FarPtr address) {
  x86emu_set_seg_register(emulator_, emulator_->x86.R_CS_SEL, address.segment);
  emulator_->x86.R_EIP = address.offset;
}

Registers Cpu::registers() const {
  const x86emu_regs_t& x86 = emulator_->x86;
  return {x86.R_AX, x86.R_BX, x86.R_CX, x86.R_DX,       x86.R_SI, x86.R_DI,
          x86.R_BP, x86.R_DS, x86.R_ES, u16(x86.R_FLG), x86.R_SS, x86.R_SP};
}

void Cpu::set_registers(const Registers& r) {
  x86emu_regs_t& x86 = emulator_->x86;
  x86.R_AX = r.ax, x86.R_BX = r.bx, x86.R_CX = r.cx, x86.R_DX = r.dx;
  x86.R_SI = r.si, x86.R_DI = r.di, x86.R_BP = r.bp, x86.R_SP = r.sp;
  x86.R_FLG = r.flags | F_ALWAYS_ON;
  x86emu_set_seg_register(emulator_, x86.R_DS_SEL, r.ds);
  x86emu_set_seg_register(emulator_, x86.R_ES_SEL, r.es);
  x86emu_set_seg_register(emulator_, x86.R_SS_SEL, r.ss);
}

}  // namespace pc
