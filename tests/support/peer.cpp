/*
 * Builds NETBIOS session packets byte by byte and plays either end of a connection with them. A
 * Peer reads by exact counts: next_packet() takes a header, works out the length from it and takes
 * the body. ScriptedServer runs serve() on a thread of its own, which accepts one caller at a time
 * and answers each packet with what step_for() picks. The test's thread queues steps and collects
 * what was heard under the same mutex.
 */
#include "support/peer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <utility>

namespace test {

std::string message(std::size_t size, const std::vector<Field>& fields) {
  std::string bytes(size, '\0');
  // A field that runs over the end makes the message longer, and one that starts beyond the end
  // throws.
  for (const Field& field : fields) bytes.replace(field.offset, field.bytes.size(), field.bytes);
  return bytes;
}

std::string message(const Field& text, std::vector<Field> fields) {
  fields.push_back(text);
  // The extra byte stays zero and ends the text: 3 bytes of text at offset 10 make a message of
  // 14.
  return message(text.offset + text.bytes.size() + 1, fields);
}

std::string word(unsigned value) { return {char(value), char(value >> 8)}; }
std::string dword(unsigned value) { return word(value) + word(value >> 16); }

std::string packet(int type, const std::string& body) {
  const std::size_t size = body.size();
  // The length goes high byte first: a body of 542 bytes gives 00 02 1E.
  return std::string{char(type), char(size >> 16), char(size >> 8), char(size)} + body;
}

std::string session_names(const std::string& called, const std::string& calling) {
  std::string body;
  for (const std::string& name : {called, calling}) {
    // The space doubles as a length byte, 20h, for the 32 letters that the 16 bytes of a name turn
    // into.
    body += ' ';
    for (const unsigned char byte : message(16, {{0, name}, {15, "\xFE"}})) {
      // Each half of a byte becomes a letter counted from 'A': 53h gives "FD", and the closing FEh
      // gives "PO".
      body += {char('A' + byte / 16), char('A' + byte % 16)};
    }
    body += '\0';
  }
  return body;
}

Peer::Peer(const std::string& address) : socket_(network::start_connecting(address)) {
  // Clears the non-blocking flag, as take() relies on a recv that waits.
  fcntl(socket_.get(), F_SETFL, 0);
}

void Peer::send(const std::string& bytes) const {
  ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::string Peer::take(std::size_t count) const {
  std::string bytes(count, '\0');
  // A short count means that the connection ended or failed first, and what did arrive is dropped.
  const bool whole =
      count == 0 || recv(socket_.get(), bytes.data(), count, MSG_WAITALL) == ssize_t(count);
  return whole ? bytes : "";
}

std::string Peer::next_packet() const {
  const std::string header = take(4);
  std::size_t size = 0;
  // Without a header the loop does not run and the size stays 0, so the answer is empty too.
  for (std::size_t i = 1; i < header.size(); ++i) size = size * 256 + std::uint8_t(header[i]);
  return header + take(size);
}

bool Peer::speaks_within(std::chrono::milliseconds time) const {
  pollfd readable{socket_.get(), POLLIN};
  return poll(&readable, 1, int(time.count())) > 0;
}

// The descriptor stays open, so another thread that waits in take() wakes up and can still use the
// object.
void Peer::cut() const { shutdown(socket_.get(), SHUT_RDWR); }

void Peer::lose_power() {
  // The thread keeps `this`, so the Peer must stay where it is. It looks for a stop every 10 ms,
  // and as the last member it is joined before the socket goes.
  powered_off_ = std::jthread([this](const std::stop_token& stop) {
    pollfd arrived{socket_.get(), POLLIN};
    while (!stop.stop_requested() && poll(&arrived, 1, 10) == 0) continue;
    // Closed with nothing left to linger for, the socket resets the connection.
    const linger at_once{.l_onoff = 1, .l_linger = 0};
    setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    socket_ = network::Socket{};
  });
}

// Port 0 lets the system choose a free one, which address() then tells. The thread is the last
// member, so all that serve() uses exists before it starts.
ScriptedServer::ScriptedServer()
    : listener_(network::listen_at("127.0.0.1:0")), thread_(&ScriptedServer::serve, this) {}

ScriptedServer::~ScriptedServer() {
  shutdown(listener_.get(), SHUT_RDWR);
  {
    // Under one lock, serve() either has yet to accept and will see `stopping_`, or already has a
    // peer, whose reads the cut brings to an end.
    const std::scoped_lock lock(mutex_);
    stopping_ = true;
    if (peer_) peer_->cut();
  }
  thread_.join();
}

void ScriptedServer::then(Step step) {
  const std::scoped_lock lock(mutex_);
  steps_.push_back(std::move(step));
}

std::vector<std::string> ScriptedServer::heard() {
  const std::scoped_lock lock(mutex_);
  return std::exchange(heard_, {});
}

void ScriptedServer::serve() {
  for (pollfd listening{listener_.get(), POLLIN}; poll(&listening, 1, -1) > 0;) {
    {
      const std::scoped_lock lock(mutex_);
      if (stopping_ || (listening.revents & POLLHUP)) return;
      peer_.emplace(network::accept_from(listener_));
    }
    // Waits without the mutex, so that then(), heard() and the destructor can go on meanwhile.
    for (std::string arrived; !(arrived = peer_->next_packet()).empty();) {
      const Step step = step_for(arrived);
      peer_->send(step.bytes);
      if (step.vanish) break;
    }
    peer_->cut();
  }
}

ScriptedServer::Step ScriptedServer::step_for(const std::string& arrived) {
  const std::scoped_lock lock(mutex_);
  heard_.push_back(arrived.substr(4));
  if (steps_.empty()) {
    // A call, type 81h, gets an 82h packet and then one that holds a zero word. The reply to
    // anything else repeats the first two bytes of the request: 05 00 comes back as 05 00 and 540
    // zeros.
    return {arrived[0] == '\x81' ? packet(0x82) + packet(0, word(0))
                                 : packet(0, message(542, {{0, arrived.substr(4, 2)}}))};
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

}  // namespace test
