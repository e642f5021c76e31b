// The one boundary between the system and the PC that it runs on.
//
// Everything the programs do to the world goes through the five functions below: they raise
// software interrupts and read real-mode memory. The functions are bound at link time, so a port
// to another PC is one new implementation of them.
#pragma once

#include "machine/bytes.h"

// Every program defines this. The PC calls it once the program is loaded, and ends the program
// with the result as its exit code should it return.
int program_main();

namespace machine {

// A real-mode address, in the form in which it is stored: offset first.
struct FarPtr {
  le16 offset;
  le16 segment;

  constexpr u32 linear() const { return segment * 16U + offset; }
  constexpr explicit operator bool() const { return segment != 0 || offset != 0; }
  // Further on in the same segment.
  constexpr FarPtr operator+(std::size_t bytes) const { return {u16(offset + bytes), segment}; }
  constexpr bool operator==(const FarPtr& other) const {
    return u16{segment} == other.segment && u16{offset} == other.offset;
  }
};
static_assert(sizeof(FarPtr) == 4);

constexpr FarPtr far_ptr(u16 segment, u16 offset = 0) { return {offset, segment}; }

constexpr u8 low(u16 value) { return u8(value); }
constexpr u8 high(u16 value) { return u8(value >> 8); }
constexpr u16 word(u8 high_byte, u8 low_byte) { return u16(high_byte << 8 | low_byte); }

struct Registers {
  static constexpr u16 kCarry = 0x0001;
  static constexpr u16 kZero = 0x0040;

  u16 ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0, flags = 0;
  u16 ss = 0, sp = 0;  // left at 0:0, they stand for the stack that is in use

  u8 al() const { return low(ax); }
  u8 ah() const { return high(ax); }
  void set_al(u8 value) { ax = word(ah(), value); }
  void set_ah(u8 value) { ax = word(value, al()); }

  bool carry() const { return flags & kCarry; }
  bool zero() const { return flags & kZero; }
  void set_carry(bool on) { flags = on ? flags | kCarry : flags & ~kCarry; }
  void set_zero(bool on) { flags = on ? flags | kZero : flags & ~kZero; }

  FarPtr ds_dx() const { return far_ptr(ds, dx); }
  FarPtr ds_si() const { return far_ptr(ds, si); }
  FarPtr es_bx() const { return far_ptr(es, bx); }
  FarPtr es_di() const { return far_ptr(es, di); }
  FarPtr ss_sp() const { return far_ptr(ss, sp); }
  void set_ds_dx(FarPtr p) { ds = p.segment, dx = p.offset; }
  void set_ds_si(FarPtr p) { ds = p.segment, si = p.offset; }
  void set_es_bx(FarPtr p) { es = p.segment, bx = p.offset; }
  void set_es_di(FarPtr p) { es = p.segment, di = p.offset; }
  void set_ss_sp(FarPtr p) { ss = p.segment, sp = p.offset; }
};

// An interrupt handler. SS:SP points at the interrupt's return frame, and whatever it leaves in
// the other registers, flags included, is what its caller gets.
using Handler = void (*)(Registers&);
constexpr u16 kInterruptFrameSize = 6;

// Pushes a return frame and runs the handler that the vector table names.
void interrupt(u8 vector, Registers& registers);

// Runs the handler at an address on the frame that is already there: a chain to a saved vector,
// or a jump to the BIOS restart entry. A null address does nothing.
void call(FarPtr address, Registers& registers);

// The real-mode address that runs `handler`; the same one on every call.
FarPtr entry_point(Handler handler);

// Real-mode memory. Up to 64 KB can be had at any address, and kMemorySize at address 0; asking
// for more stops the machine.
constexpr std::size_t kMemorySize = 0x100000;
Bytes memory(FarPtr address, std::size_t size);

// Called by whoever waits. Completion routines and break keys arrive here; it returns when
// something has happened, and after a hundredth of a second at the latest.
void idle();

// The record that lies at an address.
template <Record T>
T& at(FarPtr address) {
  return *reinterpret_cast<T*>(memory(address, sizeof(T)).data());
}

// The text at an address, up to its NUL and at most `limit` bytes.
inline std::string_view text_at(FarPtr address, std::size_t limit) {
  const std::string_view text = as_text(memory(address, limit));
  return text.substr(0, text.find('\0'));
}

// The address of something that lies in real-mode memory; null for anything else.
inline FarPtr address_of(const void* object) {
  const auto base = reinterpret_cast<std::uintptr_t>(memory({}, kMemorySize).data());
  const std::uintptr_t linear = reinterpret_cast<std::uintptr_t>(object) - base;
  return linear < kMemorySize ? far_ptr(u16(linear / 16), u16(linear % 16)) : FarPtr{};
}

// A vector's slot in the table at 0000:0000.
inline FarPtr& vector_slot(u8 vector) { return at<FarPtr>(far_ptr(0, vector * sizeof(FarPtr))); }

}  // namespace machine
