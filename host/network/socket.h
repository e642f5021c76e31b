// TCP sockets, for addresses of the form "host:port". None of them delays small writes.
#pragma once

#include <string>
#include <string_view>

#include "folder/descriptor.h"

namespace network {

using Socket = folder::Descriptor;

// Whether the text has that form, with a port of decimal digits alone, and an IPv4 address, if it
// is one, of four such numbers. The host is not looked up.
bool is_address(std::string_view text);

// Port 0 asks for a free one. Throws std::runtime_error, with a text for the user.
Socket listen_at(std::string_view address);
std::string local_address(const Socket& socket);

// The socket blocks. None when the caller has gone again, or the host is out of descriptors.
Socket accept_from(const Socket& listener);

// The socket never blocks, and becomes writable when the attempt has ended; if that has failed, so
// will the first write. None when it fails at once.
Socket start_connecting(std::string_view address);

}  // namespace network
