// The hand-off record, in which the agent names a program and the runner leaves what came of it.
//
// It is the whole of the file QXLEXTP in the agent's program directory. The agent writes it with a
// zeroed outcome and ends; the runner fills the outcome in and then sets the variable
// EXTERNAL_INSTALL_STATE (see environment.h). Only both together say that a program has run.
#pragma once

#include "machine/bytes.h"
#include "platform/report/messages.h"

namespace install {

constexpr std::string_view kExtRecordName = "QXLEXTP";

enum class ExtMode : u16 {
  install = 0,  // an entry's install program: it gets the image drives, and may report a value
  execute = 1,  // the program of an execute request
};

struct ExtOutcome {
  static constexpr char kReported = 'Y';
  static constexpr char kNotReported = 'N';

  // Set when the runner itself failed: a return-code pair, and the message that goes with it.
  machine::le16 failure_class;
  machine::le16 failure_reason;
  machine::Little<platform::Message> message;

  machine::le16 reported_value;  // what the program told interrupt 2Fh
  char reported;                 // kReported or kNotReported; 0 when no start was tried
  u8 code;                       // the program's exit code, or the DOS error of its start
};

struct ExtRecord {
  machine::Little<ExtMode> mode;
  machine::le16 entry;         // counted from 1; 0 for an execute request
  machine::Text<128> program;  // the runner may put the directory found on PATH before it
  machine::Text<128> parameters;
  machine::Text<128> work_dir;  // empty for none
  // Where the server's directories are attached: a letter and a colon each.
  machine::Text<2> request_drive;
  machine::Text<2> file_server_drive;
  machine::Text<2> image_a_drive;
  machine::Text<2> image_b_drive;
  machine::Text<9> server;
  machine::Text<9> requester;
  machine::le16 adapter;
  ExtOutcome outcome;
};
static_assert(sizeof(ExtRecord) == 426);

}  // namespace install
