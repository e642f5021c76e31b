// The BIOS: the screen, the keyboard, the equipment list, the memory size and the tick count.
#pragma once

#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/config.h"

namespace pc {

class Bios : private Device {
 public:
  Bios(Board& board, const Config& config);

  Screen screen;
  Keyboard keyboard;

  // Brings the tick count in the data area up to date, as the timer interrupt would.
  void tick();

 private:
  void watch(std::vector<pollfd>&) override {}
  void service() override { tick(); }
  void serve_time(Registers& r);

  Board& board_;
  int readings_ = 0;
};

}  // namespace pc
