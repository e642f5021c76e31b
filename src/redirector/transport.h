// The NETBIOS commands that the redirector issues, and how a request meets its reply.
//
// Nothing in a reply says which request it answers. So a session on which a reply was missed, for
// whatever reason, is hung up at once: a late one could only be taken for the answer to the next
// request. Every later command on it answers no_such_session.
#pragma once

#include "machine/errors.h"
#include "machine/netbios.h"
#include "redirector/redirector.h"

namespace redirector {

using machine::bytes_of;
using machine::Error;
using machine::FarPtr;
using machine::netbios::Code;

struct ControlBlock {
  machine::netbios::Ncb ncb;
  machine::le16 pending;  // cleared by the completion routine
};
static_assert(sizeof(ControlBlock) == 66);

// Some real-mode memory.
struct Buffer {
  FarPtr address{};
  u16 length = 0;
};

struct Received {
  Code code;
  u16 length = 0;
};

bool netbios_present(u8 adapter);
Code add_name(u8 adapter, const machine::netbios::Name& name);
Code delete_name(u8 adapter, const machine::netbios::Name& name);

// One NETBIOS session.
class Link {
 public:
  Code call(u8 adapter, const machine::netbios::Name& local, const machine::netbios::Name& remote);
  void hang_up();

  // Sends `request` and `data` as one message, and waits for the reply.
  Received exchange(Buffer request, Buffer data, Buffer reply);
  // Waits for a message that the server sends unasked.
  Received receive(Buffer message);

 private:
  machine::netbios::Ncb& prepare(ControlBlock& block, machine::netbios::Command command,
                                 Buffer buffer = {}) const;
  Code send(Buffer request, Buffer data) const;
  Received finish(const machine::netbios::Ncb& receive);

  u8 adapter_ = 0;
  u8 number_ = 0;  // no session has the number 0
  bool waiting_ = false;
};

// What a return code means to the control interface, and to a file operation.
Result control_result(Code code);
Error file_error(Code code);

}  // namespace redirector
