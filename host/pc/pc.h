// A PC with DOS, a BIOS and NETBIOS, switched on for as long as the object lives. There is one at
// a time, and the functions of machine/machine.h act on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/board.h"
#include "pc/config.h"
#include "pc/console/console.h"
#include "pc/console/dos_console.h"
#include "pc/dos/kernel.h"
#include "pc/exec/exec.h"
#include "pc/netbios.h"

namespace pc {

// "NAME=value" strings, in order.
using Environment = std::vector<std::string>;

// How a program that was loaded with Pc::load left the machine.
struct Ending {
  int exit_code = 0;
  bool restart = false;  // it went through the BIOS restart entry
};

class Pc {
 public:
  Pc(Config config, const Environment& master_environment);

  // Makes the calling C++ code a DOS program that was loaded from `path`: it gets a PSP, a copy of
  // the master environment, the standard handles and its data segment. A program that was
  // still running is forgotten.
  void load(std::string_view path);

  // Called when that program has ended and DOS has tidied up after it. It must not return: a
  // process exits here, a test unwinds. From then on DOS refuses every call, up to the next load().
  std::function<void(Ending)> on_end;

  Environment master_environment() const;
  Board& board() { return board_; }
  dos::Kernel& dos() { return dos_; }
  Screen& screen() { return bios_.screen; }
  Keyboard& keyboard() { return bios_.keyboard; }
  Console& console() { return console_; }
  const Netbios& netbios() const { return netbios_; }
  bool break_key_pressed() const { return bios_.keyboard.broken(); }

 private:
  void end(Ending ending);

  Config config_;
  Board board_;
  dos::Kernel dos_;
  Bios bios_{board_, config_};
  Console console_{board_, bios_, config_.host_console};
  DosConsole dos_console_{dos_, console_};
  Exec exec_{dos_, bios_.keyboard, console_};
  Netbios netbios_{board_, config_};
};

}  // namespace pc
