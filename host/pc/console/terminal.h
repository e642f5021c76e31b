// Shows the PC's screen on the terminal of this process, and makes that its keyboard.
//
// The terminal is touched only while there is something to read on the screen, or a program wants
// keys. SIGINT is Ctrl+C and SIGQUIT is Ctrl+Break, with or without a terminal.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "pc/bios/bios.h"

namespace pc {

class Terminal : private Device {
 public:
  Terminal(Board& board, Bios& bios);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Writes to standard output or error. Text that the screen would hide waits until that is gone.
  void write(int descriptor, std::string_view text);
  // Gives the terminal back as it was found, until it is needed again.
  void release();

 private:
  void watch(std::vector<pollfd>& descriptors) override;
  void service() override { refresh(); }
  void refresh();
  void paint();
  bool listen();

  Bios& bios_;
  std::vector<Cell> painted_;
  std::string painted_cursor_;
  std::string held_back_;
  std::chrono::steady_clock::time_point keys_wanted_until_;
  struct sigaction outer_interrupt_ {};
  struct sigaction outer_quit_ {};
};

}  // namespace pc
