// NETBIOS: the control block that interrupt 5Ch takes at ES:BX, its commands and its return codes.
#pragma once

#include "machine/machine.h"

namespace machine::netbios {

enum class Command : u8 {
  call = 0x10,
  hang_up = 0x12,
  send = 0x14,
  receive = 0x15,
  chain_send = 0x17,
  add_name = 0x30,
  delete_name = 0x31,
  invalid = 0xFF,  // its refusal shows that NETBIOS is there
};

// With this bit a command answers at once, in AL, and completes later through the block's routine.
constexpr u8 kNoWait = 0x80;
constexpr Command no_wait(Command command) { return Command(u8(command) | kNoWait); }

enum class Code : u8 {
  ok = 0x00,
  bad_buffer_length = 0x01,
  invalid_command = 0x03,
  timed_out = 0x05,
  message_incomplete = 0x06,  // the next receive gets the rest
  no_such_session = 0x08,
  no_resources = 0x09,
  session_closed = 0x0A,
  cancelled = 0x0B,
  duplicate_name = 0x0D,
  name_table_full = 0x0E,
  name_has_sessions = 0x0F,
  session_table_full = 0x11,
  call_rejected = 0x12,
  no_answer = 0x14,
  name_not_found = 0x15,
  name_in_use = 0x16,
  session_lost = 0x18,
  name_conflict = 0x19,
  too_many_commands = 0x22,
  invalid_adapter = 0x23,
  name_defined_elsewhere = 0x30,
  resources_exhausted = 0x38,
  pending = 0xFF,
};

using Name = Text<16>;

// Where a chain send has its second buffer: in place of the remote name.
struct SecondBuffer {
  le16 length;
  FarPtr buffer;
};

// The network control block.
struct Ncb {
  Command command;
  Code return_code;
  u8 session;
  u8 name_number;
  FarPtr buffer;
  le16 length;  // a receive leaves here how much it got
  union {
    Name remote_name;
    SecondBuffer second;
  };
  Name local_name;
  u8 receive_timeout;  // in half seconds, 0 for none; a call sets both for its session
  u8 send_timeout;
  FarPtr completion_routine;  // entered as an interrupt handler, with the block at ES:BX
  u8 adapter;
  Code completion_code;
  Unused<14> reserved;
};
static_assert(sizeof(Ncb) == 64 && offsetof(Ncb, completion_routine) == 0x2C);

}  // namespace machine::netbios
