// The session service of RFC 1002: NETBIOS sessions as packets on a TCP connection. The PC's
// adapter is one end of such a connection and the server is the other.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/netbios.h"
#include "network/socket.h"
#include "network/waiting.h"

namespace network {

using machine::ConstBytes;
using machine::netbios::Name;

enum class PacketType : u8 {
  message = 0x00,
  session_request = 0x81,
  positive_response = 0x82,
  negative_response = 0x83,
  keep_alive = 0x85,
};

// The one byte of a negative response.
enum class Refusal : u8 {
  not_listening_for_caller = 0x81,
  called_name_not_present = 0x82,
  unspecified = 0x8F,
};

struct Packet {
  PacketType type;
  ConstBytes body;
  ConstBytes more;  // in sending only: the rest of the body
};

// The body of a session request.
struct SessionRequest {
  Name called;
  Name calling;

  std::string encode() const;
  static std::optional<SessionRequest> decode(ConstBytes body);
};

// A name without its last byte and its filling, be that NULs or blanks; in upper case.
std::string plain_name(const Name& name);

// It blocks if its socket does.
class Connection {
 public:
  static constexpr std::size_t kLongestBody = 0x1FFFF;

  // A read that finds nothing may wait `awake` for the peer before it sleeps.
  explicit Connection(Socket socket, std::chrono::microseconds awake = {});
  const Socket& socket() const { return socket_; }
  // How long a read on a blocking socket waits before it gives up; a negative time is for ever.
  void set_patience(std::chrono::milliseconds patience);

  // Sends the packets in one write. While the socket has no room `wait` is called, which gives up
  // by answering false. After a failure the connection is of no more use.
  bool send(std::initializer_list<Packet> packets, const std::function<bool()>& wait = {});

  // The next packet that is not a keep-alive; its body is good until the next call. None when no
  // whole packet has arrived yet, or ever will: ended() tells which.
  std::optional<Packet> receive();
  // The same, among the bytes that have been read from the socket already.
  std::optional<Packet> receive_buffered();
  // The peer has gone, or does not speak this protocol.
  bool ended() const { return ended_; }

 private:
  bool fill();
  ssize_t read_some(std::byte* into, std::size_t room) const;

  Socket socket_;
  std::chrono::microseconds awake_;
  std::chrono::milliseconds patience_{-1};
  std::vector<std::byte> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace network
