// The functions of interrupt 21h, by subject. Each subject has a table of its own.
#pragma once

#include <span>

#include "pc/dos/kernel.h"

namespace pc::dos {

// A function either answers through the carry flag, or cannot fail and leaves the flags alone.
struct FunctionRow {
  constexpr FunctionRow(machine::Function ah, Error (*function)(Kernel&, Registers&))
      : number(ah), fallible(function) {}
  constexpr FunctionRow(machine::Function ah, void (*function)(Kernel&, Registers&))
      : number(ah), plain(function) {}

  machine::Function number;
  Error (*fallible)(Kernel&, Registers&) = nullptr;
  void (*plain)(Kernel&, Registers&) = nullptr;
};

using FunctionTable = std::span<const FunctionRow>;

FunctionTable handle_functions();   // opening, and all that is done with a handle
FunctionTable name_functions();     // drives, directories, searches, and files by name
FunctionTable ioctl_functions();    // function 44h
FunctionTable program_functions();  // memory, vectors, the PSP, the end, and DOS about itself
FunctionTable clock_functions();
FunctionTable country_functions();

// Writes the tables to which the country functions hand out pointers.
void lay_out_country_tables(Kernel& kernel);
u16 code_page(const Kernel& kernel);

// Puts a result into a register.
inline Error deliver(const Result<u16>& result, u16& target) {
  if (result) target = *result;
  return result.error();
}

// Writes a text and its NUL into a program's buffer.
inline void store_text(FarPtr buffer, std::string_view text) {
  const machine::Bytes bytes = machine::memory(buffer, text.size() + 1);
  *std::copy_n(machine::as_bytes(text).begin(), text.size(), bytes.begin()) = std::byte{0};
}

}  // namespace pc::dos
