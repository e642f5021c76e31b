// The processor: runs machine code in real mode on the board's memory, without a coprocessor and
// without I/O ports. Where the code reaches one of the board's routines, that is called instead.
//
// Code that cannot go on makes the run throw a Crash. What a routine throws passes through too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pc/board.h"

struct x86emu_s;

namespace pc {

struct Crash {
  std::string_view reason;  // "divided by zero"
  FarPtr address;
};

class Cpu {
 public:
  // Becomes the board's run_code. DOS must have taken its vectors.
  explicit Cpu(Board& board);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // Runs from `entry` until something is thrown.
  [[noreturn]] void run_program(FarPtr entry, const Registers& registers);

  // A flag for each paragraph: writing to one that is set is a crash. It may be short or empty.
  // It does not bind a handler that C++ has called, which works on its caller's stack and buffers.
  std::vector<bool> guarded;
  bool guards(u32 address) const;

 private:
  struct Hooks;

  void run_handler(FarPtr entry, Registers& registers);
  void advance();
  void call_routine();
  void run_slice();
  bool inspect_instruction();
  void prepare_shift(u8 longest);
  void finish_shift();
  bool take_interrupt(u8 vector, bool is_exception);
  u8 load(u32 address);
  void store(u32 address, u8 value);
  bool crash(std::string_view reason);

  FarPtr here() const;
  void jump(FarPtr address);
  Registers registers() const;
  void set_registers(const Registers& registers);

  Board& board_;
  machine::Bytes memory_;
  x86emu_s* emulator_;
  FarPtr return_address_;  // where a handler that C++ has called comes back to
  FarPtr absolute_read_;
  bool in_handler_ = false;
  int since_service_ = 0;  // instructions since the devices were last served

  struct Shift {
    u8 count;
    u32 flags;
  };
  // What has happened since the emulator was last started.
  struct Slice {
    int instructions = 0;
    int clock_readings = 0;
    bool used_memory = false;
    bool halted = false;
    std::string_view crash;
    std::optional<Shift> before_shift;
  } slice_;
};

}  // namespace pc
