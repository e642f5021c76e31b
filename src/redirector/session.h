// The session with the server: opened for the first drive that uses it, hung up after the last.
//
// There is one slot. The first server that a program names keeps it for good.
#pragma once

#include "redirector/transport.h"
#include "redirector/wire.h"

namespace redirector {

struct Session {
  machine::Text<wire::kNameLength> server{};  // in upper case; empty while the slot is free
  u8 adapter = 0;
  u8 drives = 0;  // how many are attached through it
  Link link;
};

// Null when the slot is free or another's.
Session* IfsFindSession(std::string_view server, u8 adapter);
// Takes the slot: name_in_use when the server has it already, no_resources when another has.
Result IfsAddSession(std::string_view server, u8 adapter, Session*& session);

// Calls the server if need be. After a failure no session stays open without a drive.
Result IfsSendAttach(Session& session, std::string_view resource, u8 drive);
// Cannot fail: the drive is given up whatever the server says.
void IfsSendDetach(Session& session, u8 drive);

// The outcome of one exchange. The bytes are good until the next.
struct Reply {
  Code code;
  machine::ConstBytes bytes;

  template <machine::Record T>
  const T& as(std::size_t offset = 0) const {
    return *reinterpret_cast<const T*>(bytes.data() + offset);
  }
  bool has_status() const { return bytes.size() >= sizeof(wire::Outcome); }
  Error status() const { return has_status() ? Error{as<wire::Outcome>().status} : Error::none; }
};

// Sends one of the requests of wire.h, with `data` behind it, and waits for the reply.
Reply exchange(Session& session, machine::ConstBytes request, Buffer data = {});

// Defined for this module, though nothing in the system calls it.
// Hangs up and gives the slot back. The control interface never does.
void free_session(Session& session);

}  // namespace redirector
