// Calls DOS through interrupt 21h, with no call layer in between.
#pragma once

#include <gmock/gmock.h>

#include <cstring>

#include "machine/dos.h"
#include "machine/dos_memory.h"
#include "support/workstation.h"

namespace test {

using machine::Error;
using machine::FarPtr;
using machine::Registers;

class DosTest : public testing::Test {
 protected:
  // What call() answers for a failure.
  static constexpr int error(int number) { return -number; }
  static constexpr int error(Error number) { return -int(number); }
  // AX for a function of interrupt 21h.
  static constexpr u16 dos(machine::Function function, u8 subfunction = 0) {
    return machine::function(function, subfunction);
  }

  // AX, or error(AX). All the registers are left in `r`.
  int call(Registers registers) {
    r = registers;
    return failed(call_dos(r)) ? error(r.ax) : r.ax;
  }
  // The same with a text at DS:DX, and perhaps another at ES:DI.
  int call(Registers registers, std::string_view text, std::string_view second = {}) {
    registers.set_ds_dx(put(text));
    registers.set_es_di(put(second, 0x200));
    return call(registers);
  }
  // 0, or error(AX).
  int outcome(Registers registers, std::string_view text = {}, std::string_view second = {}) {
    return std::min(call(registers, text, second), 0);
  }

  // Somewhere in the program's data segment.
  static FarPtr scratch(u16 offset = 0) {
    Registers psp{.ax = 0x6200};
    call_dos(psp);
    return machine::far_ptr(psp.bx + 0x10, offset);
  }
  static FarPtr put(std::string_view text, u16 offset = 0) {
    const std::string ended = std::string(text) + '\0';
    std::memcpy(machine::memory(scratch(offset), ended.size()).data(), ended.data(), ended.size());
    return scratch(offset);
  }

  int write(int handle, std::string_view text) {
    return call({.ax = 0x4000, .bx = u16(handle), .cx = u16(text.size())}, text);
  }
  std::string read(int handle, u16 count) {
    const int got = call({.ax = 0x3F00, .bx = u16(handle), .cx = count}, "");
    if (got < 0) return "error " + std::to_string(-got);
    return std::string(machine::as_text(machine::memory(scratch(), got)));
  }
  int close(int handle) { return outcome({.ax = 0x3E00, .bx = u16(handle)}); }

  std::string canonical(std::string_view name) {
    Registers registers{.ax = 0x6000};
    registers.set_ds_si(put(name));
    registers.set_es_di(scratch(0x200));
    if (call(registers) < 0) return "error " + std::to_string(r.ax);
    return std::string(machine::text_at(scratch(0x200), 128));
  }

  // Makes one of several places the transfer address.
  machine::FindData& use_search(u16 number) {
    Registers registers{.ax = 0x1A00};
    registers.set_ds_dx(scratch(0x400 + number * 0x40));
    call(registers);
    return machine::at<machine::FindData>(registers.ds_dx());
  }

  Workstation workstation;
  Registers r;
};

}  // namespace test
