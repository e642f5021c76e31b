// All that the redirector remembers.
//
// What DOS or NETBIOS must be able to address lies in one block of conventional memory, which is
// held from a start to its end. Serving a call allocates nothing.
#pragma once

#include "redirector/dos_internals.h"
#include "redirector/interrupts.h"
#include "redirector/session.h"
#include "redirector/transport.h"
#include "redirector/wire.h"

namespace redirector {

using machine::letter_of_drive;

struct Drive {
  bool attached() const { return bool(directory); }

  FarPtr directory;  // DOS's entry for the letter
  std::array<std::byte, machine::kDos4Layout.current_directory_size> saved_directory;
};

struct Resident {
  static constexpr std::size_t kStackSize = 8192;

  // The registers that the entry pushes are the top of the stack and the start of the record.
  machine::Unused<kStackSize - offsetof(RegisterRecord, bp)> stack;
  RegisterRecord registers;

  // A break key can end the program, and so hang up, while the other two blocks are in use.
  ControlBlock command;
  ControlBlock posted_receive;
  ControlBlock hang_up;

  wire::Message request;
  std::array<std::byte, wire::kMessageSize + sizeof(wire::FoundFile)> reply;
  std::array<Drive, machine::kMostDrives> drives;
};

struct State {
  bool started = false;
  u8 adapter = 0;
  machine::netbios::Name local_name{};
  u32 name_seed = 7;
  Resident* resident = nullptr;
  DosInternals dos;
  Hooks hooks;
  Session session;
};

inline State state;

}  // namespace redirector
