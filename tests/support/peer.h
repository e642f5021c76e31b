// The other end of a NETBIOS session, made of literal bytes: it shares no framing and no message
// layout with the code under test.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/socket.h"

namespace test {

struct Field {
  std::size_t offset;
  std::string bytes;
};

// `size` bytes that are zero but for the fields.
std::string message(std::size_t size, const std::vector<Field>& fields = {});
// The same, as long as it takes to hold `text` and its NUL.
std::string message(const Field& text, std::vector<Field> fields);
// Little-endian.
std::string word(unsigned value);
std::string dword(unsigned value);

std::string packet(int type, const std::string& body = {});
// The body of a session request. The names are filled with NULs and end in FEh.
std::string session_names(const std::string& called, const std::string& calling);

// A blocking TCP connection.
class Peer {
 public:
  explicit Peer(network::Socket socket) : socket_(std::move(socket)) {}
  explicit Peer(const std::string& address);

  void send(const std::string& bytes) const;
  // With its header; empty when the other side has gone.
  std::string next_packet() const;
  // Whether something arrives, or the other side goes, within that time.
  bool speaks_within(std::chrono::milliseconds time) const;
  void cut() const;
  // From now on it is a host that has lost its power and started again: it has forgotten the
  // connection, and answers whatever arrives on it with a reset. Until then it says nothing.
  void lose_power();

 private:
  std::string take(std::size_t count) const;

  network::Socket socket_;
  std::jthread powered_off_;
};

// A server that does as it is told, for one caller after another.
class ScriptedServer {
 public:
  struct Step {
    std::string bytes;  // sent as they are; none is a server that stalls
    bool vanish = false;
  };

  ScriptedServer();
  ~ScriptedServer();

  std::string address() const { return network::local_address(listener_); }
  // What to do at the next packets. Without a step, a call is accepted and a request gets a reply
  // of zeros.
  void then(Step step);
  void then_reply(const std::string& reply) { then({packet(0, reply)}); }
  // The bodies of the packets that have arrived since the last call.
  std::vector<std::string> heard();

 private:
  void serve();
  Step step_for(const std::string& arrived);

  network::Socket listener_;
  std::mutex mutex_;
  std::optional<Peer> peer_;
  bool stopping_ = false;
  std::deque<Step> steps_;
  std::vector<std::string> heard_;
  std::thread thread_;
};

}  // namespace test
