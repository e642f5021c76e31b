// The redirector's control interface: it makes a server's resources appear as drive letters.
//
// Between IfsStartReq and IfsEndReq the program itself answers the calls that DOS hands over for
// the attached drives. However the program ends, vectors and drives are put back as they were.
// A program can use one server only, and every wait for that server ends after two minutes.
//
// The names of requesters, servers and resources have 1 to 8 letters, digits, '#', '$' or '@'.
// A drive is a text of one letter, in either case.
#pragma once

#include <span>
#include <string_view>

#include "machine/bytes.h"

namespace redirector {

enum class Result : u16 {
  ok = 0,
  server_not_found = 3,
  bad_drive = 7,  // beyond LASTDRIVE, attached already, or not attached
  call_rejected = 9,
  name_in_use = 11,
  not_started = 13,
  access_denied = 19,
  no_resources = 21,  // of NETBIOS; or this program has used another server
  table_full = 23,    // the name table or session table of NETBIOS
  already_started = 25,
  bad_character = 29,
  no_netbios = 35,
  server_out_of_memory = 37,
  drive_in_use = 39,  // says the server
  bad_parameter = 41,
  timed_out = 45,
  resource_not_found = 51,
  buffer_too_small = 53,
  failed = 99,
  bad_dos_version = 101,
};

// Joins the network on adapter 0 or 1. The name "*" asks for a made-up one. A start that fails
// leaves nothing hooked and no name added.
Result IfsStartReq(u16 adapter, std::string_view requester);

// Makes `drive` show a resource of the server. A failure leaves the drive as it was.
Result IfsAttachSrv(std::string_view drive, std::string_view resource, std::string_view server);

// Gives the drive back to DOS, whether or not the server answers.
Result IfsDetachSrv(std::string_view drive);

// Detaches every drive and leaves the network.
Result IfsEndReq();

// The exit routine that IfsStartReq registers.
void IfsAtExit();

// Defined for this module, though nothing in the system calls it.
// Copies the requester's name, with its NUL where there is room. When the buffer is shorter than
// the name it answers buffer_too_small. Either way `length` becomes the name's length.
Result IfsQueryName(std::span<char> buffer, u16& length);

}  // namespace redirector
