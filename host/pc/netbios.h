// NETBIOS on interrupt 5Ch, as far as a caller of servers needs it: names, calls, sends and
// receives on two adapters. Each session is a TCP connection to an address in Config::servers.
//
// A call that nobody takes answers 14h. The commands that meet the loss of a session answer 18h,
// and any later one 08h. A receive that times out leaves its session open; a send does not.
// Every wait goes through the board, so break keys arrive during it.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "machine/netbios.h"
#include "network/connection.h"
#include "pc/board.h"
#include "pc/config.h"

namespace pc {

// A call that the far end answered, and refused. A program learns only that its call failed.
struct RefusedCall {
  network::Refusal why;
  machine::netbios::Name called;
  machine::netbios::Name calling;
};

class Netbios : public Device {
 public:
  // Both must outlive it.
  Netbios(Board& board, const Config& config);
  Netbios(const Netbios&) = delete;
  Netbios& operator=(const Netbios&) = delete;

  void watch(std::vector<pollfd>& descriptors) override;
  void service() override;

  // The latest call, if it was refused so.
  const std::optional<RefusedCall>& refused_call() const { return refused_call_; }

 private:
  using Code = machine::netbios::Code;
  using Ncb = machine::netbios::Ncb;
  using Deadline = std::chrono::steady_clock::time_point;
  using LocalName = std::pair<u8, std::string>;  // with its adapter

  struct Receive {
    FarPtr block;
    Deadline deadline;
  };

  struct Session {
    network::Connection connection;
    LocalName owner;
    u8 receive_timeout;
    u8 send_timeout;
    u8 number = 0;  // 0 before the call has been accepted, and after the end
    std::deque<Receive> receives;
    std::optional<machine::ConstBytes> message;  // what no receive has taken of the latest one
  };
  // Whoever waits holds on to the session, since a break-key handler may hang it up meanwhile.
  using SessionPtr = std::shared_ptr<Session>;

  void on_interrupt(Registers& registers);
  Code execute(FarPtr block);
  void complete(FarPtr block, Code code);

  Code delete_name(const Ncb& ncb);
  Code call(Ncb& ncb);
  Code request_session(Session& session, const Ncb& ncb);
  Code send(Session& session, const network::Packet& packet);
  void deliver(Session& session, bool read_socket);
  void end(Session& session, Code code);

  Deadline deadline_after(u8 ticks) const;
  // One turn of waiting for a socket; false once the deadline has passed.
  bool wait(const Session& session, short events, Deadline deadline);

  Board& board_;
  const Config& config_;
  std::set<LocalName> names_;
  std::map<u8, SessionPtr> sessions_;
  u8 last_number_ = 0;
  std::optional<pollfd> awaited_;
  std::optional<RefusedCall> refused_call_;
};

}  // namespace pc
