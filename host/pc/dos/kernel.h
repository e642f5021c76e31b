// DOS: its state, and interrupt 21h, which hands each call to the function that its table names.
//
// A function that the table does not hold answers error 1.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "folder/names.h"
#include "machine/dos.h"
#include "pc/board.h"
#include "pc/dos/character_device.h"
#include "pc/dos/open_files.h"
#include "pc/dos/programs.h"

namespace pc::dos {

// The console as handle 2 has it. No path can spell this name.
constexpr const char* kErrorConsole = "CON:";

struct Kernel {
  // Boots: takes its vectors, and leaves the command interpreter's PSP as the current one.
  Kernel(Board& the_board, const Config& the_config,
         const std::vector<std::string>& master_environment);
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;

  // Adds a function whose answer goes into the carry flag and, if it is an error, into AX.
  void add_function(machine::Function number, std::function<Error(Registers&)> function);
  // Adds one that cannot fail. The flags are as it leaves them.
  void add_plain_function(machine::Function number, Board::Routine function);

  Board& board;
  const Config& config;
  const folder::Charset charset;
  DataArea data;

  // By name. CON, AUX, PRN and NUL exist from the start and lead nowhere; put another device in
  // the place of one, and the handles that are open on it follow. Handles 0 to 2 are on CON.
  std::map<std::string, CharacterDevice*, std::less<>> devices;
  std::map<u8, std::unique_ptr<FileSystem>> local_drives;
  std::vector<std::unique_ptr<FileSystem>> network_drives;  // one for each letter
  OpenFiles files;

  u16 interpreter_psp = 0;
  std::vector<Program> programs;  // the current one is the last
  Exit last_exit;                 // of the program that ended last
  // No program is left to run. What the C++ code of one calls while it unwinds is refused.
  bool halted = false;
  // It is still told this PSP, so that it stages those calls in its own memory and not at 0:0.
  u16 ended_psp = 0;

  Error last_error = Error::none;
  bool break_checking = false;
  bool verifying = false;       // only remembered
  unsigned clock_readings = 0;  // since any other function was called

 private:
  void dispatch(Registers& registers);

  CharacterDevice nowhere_;
  std::array<Board::Routine, 256> functions_;
};

}  // namespace pc::dos
