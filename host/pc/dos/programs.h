// The life of a program: its environment, its PSP and its end.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/arena.h"

namespace pc::dos {

struct Kernel;

// How a program ended, as function 4Dh reports it.
struct Exit {
  enum class Cause : u8 { normal = 0, break_key = 1, critical_error = 2 };
  // The code of a program that was ended before it could say how it went: never a success.
  static constexpr u8 kEndedByForce = 255;

  u8 code = 0;
  Cause cause = Cause::normal;
};

// A program that has begun and not ended.
struct Program {
  u16 psp;
  machine::FarPtr terminate_address;  // as it was before the program could change it
  machine::FarPtr parents_transfer_address;
  std::function<void(Exit)> on_end;
};

inline machine::Psp& psp_at(u16 segment) {
  return machine::at<machine::Psp>(machine::far_ptr(segment));
}

// The "NAME=value" strings of an environment block.
std::vector<std::string> read_environment(u16 segment);
// A new block with those strings, the program's path behind them and `spare` bytes to grow into.
// It belongs to DOS until a program begins with it. 8 without memory, 10 beyond 32 KB.
Result<u16> make_environment(const std::vector<std::string>& strings, std::string_view path,
                             std::size_t spare = 0);

// Writes a PSP, all but its handles, at the start of an allocated block, and makes it the owner of
// that block and of the environment's.
machine::Psp& make_psp(u16 block, u16 environment, u16 parent);

// Makes a child of the current program out of two allocated blocks, which it then owns: fills the
// PSP at the start of `block` (with an empty tail), lets it inherit the handles, and makes it the
// current program, with the transfer address at PSP:80h.
void begin_program(Kernel& kernel, u16 block, u16 environment, std::function<void(Exit)> on_end);

// Ends the current program: closes its handles, goes through its terminate address, puts vectors
// 22h to 24h back, frees its memory and makes its parent current. Then it calls the program's
// `on_end`, which may stop a CPU and return, or unwind.
void end_program(Kernel& kernel, Exit exit);

// Forgets every running program as a reset would: none of their code runs.
void abandon_programs(Kernel& kernel);

}  // namespace pc::dos
