// Starting programs (functions 4Bh and 4Dh), and ending them by force.
//
// A program file is run by the processor; any file named COMMAND.COM is the built-in interpreter.
// A child that crashes, damages the memory chain, tries to stay resident or is ended by Ctrl+C has
// the exit code 255, and its parent goes on. Vectors, memory blocks and local drives are put back
// after a child.
#pragma once

#include "pc/console/console.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/kernel.h"

namespace pc {

class Exec {
 public:
  Exec(dos::Kernel& kernel, Keyboard& keyboard, Console& console);

 private:
  struct Child;

  void admit(const Registers& r);
  machine::Error execute(const Registers& r);
  machine::Error load_and_run(Child& child, const std::vector<std::string>& strings);
  void run(const Child& child);
  u8 enter(const Child& child);
  void report(const Child& child, std::string_view what);
  std::vector<bool> memory_to_guard() const;

  dos::Kernel& kernel_;
  Keyboard& keyboard_;
  Console& console_;
  Cpu cpu_;
  std::vector<u16> machine_code_;  // the PSPs of the running programs that the processor runs
  bool has_child_ = false;
  bool inside_dos_ = false;
};

}  // namespace pc
