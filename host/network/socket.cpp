/*
 * Turns "host:port" texts into IPv4 sockets that listen or connect. Every text passes the strict
 * check of parts_of() before the resolver sees it, so is_address() and the functions that open
 * sockets agree on its form. A text that is refused and a host that is not found both come out of
 * resolve() as null, for which listen_at() throws and start_connecting() answers an empty socket.
 */
#include "network/socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "numbers.h"

namespace network {
namespace {

using Resolved = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

struct HostAndPort {
  std::string host;
  std::string port;
};

// The address, its port in plain decimal; none when a number in it is no strict one. The resolver
// would read an IPv4 address's numbers as octal after a 0, so none of them may begin with one, and
// it would take a blank and whatever follows it.
std::optional<HostAndPort> parts_of(std::string_view address) {
  const std::size_t colon = address.rfind(':');
  if (colon == 0 || colon == address.npos) return std::nullopt;
  const std::string host(address.substr(0, colon));
  const auto port = host::whole_number(address.substr(colon + 1), UINT16_MAX);
  if (!port) return std::nullopt;
  // A host that begins with a digit has to be a full IPv4 address. "10.1" is refused for having
  // two numbers, though the resolver would accept it.
  if (std::isdigit(static_cast<unsigned char>(host.front()))) {
    int numbers = 0;
    // `start` may equal the size, so that a dot at the end yields an empty fifth number, which
    // whole_number() refuses.
    for (std::size_t start = 0; start <= host.size(); ++numbers) {
      const std::size_t end = std::min(host.find('.', start), host.size());
      const std::string_view digits = std::string_view(host).substr(start, end - start);
      const bool octal = digits.size() > 1 && digits.front() == '0';
      if (octal || !host::whole_number(digits, UINT8_MAX)) return std::nullopt;
      start = end + 1;
    }
    if (numbers != 4) return std::nullopt;
  }
  // The port is written anew from its value: "0139" goes on as "139".
  return HostAndPort{host, std::to_string(*port)};
}

Resolved resolve(std::string_view address) {
  addrinfo* found = nullptr;
  if (const std::optional<HostAndPort> parts = parts_of(address)) {
    const addrinfo wanted{
        .ai_flags = AI_NUMERICSERV, .ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    // A host name may need a lookup, and this call blocks until it is done.
    if (getaddrinfo(parts->host.c_str(), parts->port.c_str(), &wanted, &found) != 0) {
      found = nullptr;
    }
  }
  return {found, freeaddrinfo};
}

void set_option(const Socket& socket, int level, int option, int value = 1) {
  // The result is not looked at: a socket goes on without an option it cannot have, and after a
  // failed accept4() these calls do nothing.
  setsockopt(socket.get(), level, option, &value, sizeof value);
}

Socket new_socket() {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  set_option(socket, IPPROTO_TCP, TCP_NODELAY);
  return socket;
}

}  // namespace

bool is_address(std::string_view text) { return parts_of(text).has_value(); }

Socket listen_at(std::string_view address) {
  const std::string failure = "cannot listen on " + std::string(address);
  const Resolved resolved = resolve(address);
  if (!resolved) throw std::runtime_error(failure + ": give an address such as 127.0.0.1:1139");
  Socket socket = new_socket();
  // This has to come before bind(), which could else fail while old connections on the port linger
  // after a restart.
  set_option(socket, SOL_SOCKET, SO_REUSEADDR);
  if (bind(socket.get(), resolved->ai_addr, resolved->ai_addrlen) != 0 ||
      listen(socket.get(), SOMAXCONN) != 0) {
    // `errno` is read first, before another call can change it.
    const std::string why = std::generic_category().message(errno);
    throw std::runtime_error(failure + " (" + why + "): choose another address or port");
  }
  return socket;
}

std::string local_address(const Socket& socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // After a bind to port 0 this is where the port that the system chose becomes known.
  getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size);
  char host[NI_MAXHOST] = {};
  getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, nullptr, 0,
              NI_NUMERICHOST);
  return std::string(host) + ':' + std::to_string(ntohs(address.sin_port));
}

Socket accept_from(const Socket& listener) {
  // An accepted socket does not inherit the listener's non-blocking mode on Linux, and without
  // SOCK_NONBLOCK here it blocks.
  Socket socket(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  set_option(socket, IPPROTO_TCP, TCP_NODELAY);
  // A peer that has lost its power never says goodbye.
  constexpr int kQuietSeconds = 60;
  set_option(socket, SOL_SOCKET, SO_KEEPALIVE);
  set_option(socket, IPPROTO_TCP, TCP_KEEPIDLE, kQuietSeconds);
  return socket;
}

Socket start_connecting(std::string_view address) {
  const Resolved resolved = resolve(address);
  if (!resolved) return Socket{};
  Socket socket = new_socket();
  const bool begun =
      connect(socket.get(), resolved->ai_addr, resolved->ai_addrlen) == 0 || errno == EINPROGRESS;
  return begun ? std::move(socket) : Socket{};
}

}  // namespace network
