/*
 * Holds the machine's memory and carries out calls into it. An address in ROM may stand for a C++
 * routine; interrupt() builds a frame and goes through call(), which runs such a routine or hands
 * other addresses to run_code. idle() is the one place where time passes: it waits or skips the
 * clock, then lets the devices deliver. The functions in namespace machine forward to the single
 * Board, which must exist before they are used.
 */
#include "pc/board.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "network/waiting.h"
#include "pc/scoped_value.h"

namespace pc {
namespace {

// Enough behind the first megabyte that 64 KB at FFFF:FFFF are still ours.
constexpr std::size_t kAddressable = machine::kMemorySize + 0x20000;

constexpr u16 kFirstRoutine = 0x1000;
constexpr std::byte kIret{0xCF};

constexpr std::chrono::milliseconds kTick{10};

Board* the_board = nullptr;

}  // namespace

Board::Board(bool instant_clock)
    : memory_(static_cast<std::byte*>(std::calloc(kAddressable, 1)), std::free),
      stack_(kFirstStack),
      instant_clock_(instant_clock) {
  if (!memory_) throw std::bad_alloc();
  assert(the_board == nullptr);
  the_board = this;
}

Board::~Board() { the_board = nullptr; }

FarPtr Board::add_routine(Routine routine) {
  // Each routine takes one byte of ROM. With three already added, by either overload, the next one
  // gets F000:1003.
  const FarPtr address = kRom + u16(kFirstRoutine + routines_.size());
  add_routine(address, std::move(routine));
  return address;
}

void Board::add_routine(FarPtr address, Routine routine) {
  memory_[address.linear()] = kIret;
  routines_.push_back({address.linear(), std::move(routine)});
}

void Board::install(u8 vector, Routine routine) {
  machine::vector_slot(vector) = add_routine(std::move(routine));
}

const Board::Routine* Board::routine_at(FarPtr address) const {
  const u32 linear = address.linear();
  // Addresses below kRom count as machine code without a search, so routines belong in ROM.
  if (linear < kRom.linear()) return nullptr;
  for (const Entry& entry : routines_) {
    if (entry.address == linear) return &entry.routine;
  }
  return nullptr;
}

void Board::interrupt(u8 vector, Registers& registers) {
  // Registers without a stack, as for an interrupt raised by the host, borrow the one in use. The
  // caller's SS:SP is put back at the end, whatever the handler did to it.
  const FarPtr given = registers.ss_sp();
  registers.set_ss_sp(given ? given : stack_);
  registers.sp -= machine::kInterruptFrameSize;
  machine::at<machine::le16>(registers.ss_sp() + sizeof(FarPtr)) = registers.flags;
  call(machine::vector_slot(vector), registers);
  registers.set_ss_sp(given);
}

void Board::call(FarPtr address, Registers& registers) {
  if (!address) return;
  if (!registers.ss_sp()) registers.set_ss_sp(stack_);
  // While the call runs, nested interrupts that bring no stack start from this SS:SP and so build
  // their frames below it.
  const ScopedValue in_use(stack_, registers.ss_sp());
  if (const Routine* routine = routine_at(address)) {
    (*routine)(registers);
  } else {
    run_code(address, registers);
  }
}

FarPtr Board::entry_point(machine::Handler handler) {
  for (const auto& [known, address] : entry_points_) {
    // A handler keeps the address it got first, so asking again adds no second routine.
    if (known == handler) return address;
  }
  return entry_points_.emplace_back(handler, add_routine(handler)).second;
}

machine::Bytes Board::memory(FarPtr address, std::size_t size) {
  // Subtracting here, instead of adding the size to the address, keeps a huge size from wrapping
  // round and passing the check.
  if (size > kAddressable - address.linear()) {
    std::fprintf(stderr, "Machine stopped: there are no %zu bytes at %05X.\n", size,
                 address.linear());
    std::abort();
  }
  return {memory_.get() + address.linear(), size};
}

void Board::idle() {
  std::vector<pollfd> descriptors;
  for (Device* device : devices_) device->watch(descriptors);
  // Time may be skipped only when no device waits on a descriptor; what comes from the host takes
  // real time.
  if (instant_clock_ && descriptors.empty()) {
    clock_.skip(kTick);
  } else {
    network::poll_awake(descriptors, kTick, network::kAnswerTime);
  }
  service();
}

void Board::service() {
  for (Device* device : devices_) device->service();
}

}  // namespace pc

namespace machine {

void interrupt(u8 vector, Registers& registers) { pc::the_board->interrupt(vector, registers); }
void call(FarPtr address, Registers& registers) { pc::the_board->call(address, registers); }
FarPtr entry_point(Handler handler) { return pc::the_board->entry_point(handler); }
Bytes memory(FarPtr address, std::size_t size) { return pc::the_board->memory(address, size); }
void idle() { pc::the_board->idle(); }

}  // namespace machine
