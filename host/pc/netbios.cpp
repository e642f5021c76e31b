#include "pc/netbios.h"

#include <cstring>
#include <utility>

#include "folder/names.h"
#include "machine/dos.h"

namespace pc {
namespace {

using machine::netbios::Code;
using machine::netbios::Command;
using machine::netbios::kNoWait;
using machine::netbios::Ncb;
using network::PacketType;

constexpr u8 kAdapters = 2;
constexpr u8 kMostSessions = 254;

constexpr Command kCommands[] = {Command::add_name, Command::delete_name, Command::call,
                                 Command::hang_up,  Command::send,        Command::chain_send,
                                 Command::receive};

Command plain_command(const Ncb& ncb) { return Command(u8(ncb.command) & ~kNoWait); }
bool waits(const Ncb& ncb) { return ncb.command == plain_command(ncb); }

std::pair<u8, std::string> local_name(const Ncb& ncb) {
  return {ncb.adapter, std::string(ncb.local_name.whole())};
}

network::Packet message_of(const Ncb& ncb) {
  network::Packet packet{PacketType::message, machine::memory(ncb.buffer, ncb.length)};
  if (plain_command(ncb) == Command::chain_send) {
    packet.more = machine::memory(ncb.second.buffer, ncb.second.length);
  }
  return packet;
}

// Gives a receive as much of a message as it has room for, and leaves the rest.
Code take(std::optional<machine::ConstBytes>& message, Ncb& ncb) {
  const machine::ConstBytes whole = *std::exchange(message, std::nullopt);
  ncb.length = u16(std::min<std::size_t>(ncb.length, whole.size()));
  std::memcpy(machine::memory(ncb.buffer, ncb.length).data(), whole.data(), ncb.length);
  if (ncb.length == whole.size()) return Code::ok;
  message = whole.subspan(ncb.length);
  return Code::message_incomplete;
}

network::Socket connect_to(const machine::netbios::Name& remote, const Config& config) {
  for (const auto& [name, address] : config.servers) {
    if (folder::Charset{}.upper(name) == network::plain_name(remote)) {
      return network::start_connecting(address);
    }
  }
  return network::Socket{};
}

}  // namespace

Netbios::Netbios(Board& board, const Config& config) : board_(board), config_(config) {
  board.install(machine::vectors::kNetbios, [this](Registers& r) { on_interrupt(r); });
  board.attach(*this);
}

void Netbios::watch(std::vector<pollfd>& descriptors) {
  if (awaited_) descriptors.push_back(*std::exchange(awaited_, std::nullopt));
  for (const auto& [number, session] : sessions_) {
    if (session->receives.empty()) continue;
    descriptors.push_back({session->connection.socket().get(), POLLIN});
  }
}

void Netbios::service() {
  // Delivering may end any session, so each is looked up afresh.
  for (auto next = sessions_.begin(); next != sessions_.end();) {
    const auto [number, session] = *next;
    deliver(*session, true);
    next = sessions_.upper_bound(number);
  }
}

// Only a receive is ever left outstanding. Any other command is over when the interrupt returns,
// whether or not its caller asked to wait.
void Netbios::on_interrupt(Registers& registers) {
  const FarPtr block = registers.es_bx();
  Ncb& ncb = machine::at<Ncb>(block);
  const bool waiting = waits(ncb);
  ncb.return_code = ncb.completion_code = Code::pending;
  const Code code = execute(block);
  if (code == Code::ok) {
    complete(block, code);
  } else if (code != Code::pending) {
    ncb.return_code = ncb.completion_code = code;
  }
  while (waiting && ncb.completion_code == Code::pending) board_.idle();
  const Code accepted = code == Code::pending ? Code::ok : code;
  registers.set_al(u8(waiting ? ncb.return_code : accepted));
}

Code Netbios::execute(FarPtr block) {
  Ncb& ncb = machine::at<Ncb>(block);
  const Command command = plain_command(ncb);
  if (std::ranges::count(kCommands, command) == 0) return Code::invalid_command;
  if (ncb.adapter >= kAdapters) return Code::invalid_adapter;
  if (command == Command::add_name) {
    return names_.insert(local_name(ncb)).second ? Code::ok : Code::duplicate_name;
  }
  if (command == Command::delete_name) return delete_name(ncb);
  if (command == Command::call) return call(ncb);

  const auto found = sessions_.find(ncb.session);
  if (found == sessions_.end() || found->second->owner.first != ncb.adapter) {
    return Code::no_such_session;
  }
  const SessionPtr session = found->second;
  if (command == Command::hang_up) {
    end(*session, Code::session_closed);
    return Code::ok;
  }
  if (command == Command::receive) {
    session->receives.push_back({block, deadline_after(session->receive_timeout)});
    deliver(*session, false);
    return Code::pending;
  }
  const Code sent = send(*session, message_of(ncb));
  if (sent != Code::ok) end(*session, Code::session_lost);
  return sent;
}

void Netbios::complete(FarPtr block, Code code) {
  Ncb& ncb = machine::at<Ncb>(block);
  ncb.return_code = ncb.completion_code = code;
  if (waits(ncb)) return;
  Registers registers{.ax = u8(code)};
  registers.set_es_bx(block);
  board_.call(ncb.completion_routine, registers);
}

Code Netbios::delete_name(const Ncb& ncb) {
  if (names_.erase(local_name(ncb)) == 0) return Code::name_not_found;
  for (const auto& [number, session] : sessions_) {
    if (session->owner == local_name(ncb)) return Code::name_has_sessions;
  }
  return Code::ok;
}

Code Netbios::call(Ncb& ncb) {
  refused_call_.reset();
  if (!names_.contains(local_name(ncb))) return Code::name_not_found;
  if (sessions_.size() == kMostSessions) return Code::session_table_full;
  network::Socket socket = connect_to(ncb.remote_name, config_);
  if (!socket) return Code::no_answer;
  const auto session =
      std::make_shared<Session>(Session{network::Connection(std::move(socket)), local_name(ncb),
                                        ncb.receive_timeout, ncb.send_timeout});
  if (const Code code = request_session(*session, ncb); code != Code::ok) return code;

  // Numbers go round, so that the number of a lost session stays invalid for as long as can be.
  do {
    last_number_ = last_number_ % kMostSessions + 1;
  } while (sessions_.contains(last_number_));
  ncb.session = session->number = last_number_;
  sessions_[session->number] = session;
  return Code::ok;
}

Code Netbios::request_session(Session& session, const Ncb& ncb) {
  const std::string names = network::SessionRequest{ncb.remote_name, ncb.local_name}.encode();
  if (send(session, {PacketType::session_request, machine::as_bytes(names)}) != Code::ok) {
    return Code::no_answer;
  }
  const Deadline deadline = deadline_after(session.send_timeout);
  std::optional<network::Packet> response = session.connection.receive();
  for (; !response; response = session.connection.receive()) {
    if (session.connection.ended()) return Code::no_answer;
    if (!wait(session, POLLIN, deadline)) return Code::timed_out;
  }
  if (response->type == PacketType::positive_response) return Code::ok;
  if (response->type != PacketType::negative_response || response->body.empty()) {
    return Code::no_answer;
  }
  refused_call_ = {network::Refusal(response->body[0]), ncb.remote_name, ncb.local_name};
  const bool present = refused_call_->why != network::Refusal::called_name_not_present;
  return present ? Code::call_rejected : Code::no_answer;
}

Code Netbios::send(Session& session, const network::Packet& packet) {
  const Deadline deadline = deadline_after(session.send_timeout);
  bool in_time = true;
  const auto wait_for_room = [&] { return in_time = wait(session, POLLOUT, deadline); };
  if (session.connection.send({packet}, std::ref(wait_for_room))) return Code::ok;
  return in_time ? Code::session_lost : Code::timed_out;
}

void Netbios::deliver(Session& session, bool read_socket) {
  network::Connection& connection = session.connection;
  while (!session.receives.empty()) {
    if (!session.message) {
      const auto packet = read_socket ? connection.receive() : connection.receive_buffered();
      if (packet ? packet->type != PacketType::message : connection.ended()) {
        return end(session, Code::session_lost);
      }
      if (packet) session.message = packet->body;
    }
    const Receive receive = session.receives.front();
    if (!session.message && std::chrono::steady_clock::now() < receive.deadline) return;
    session.receives.pop_front();
    complete(receive.block, session.message ? take(session.message, machine::at<Ncb>(receive.block))
                                            : Code::timed_out);
  }
}

void Netbios::end(Session& session, Code code) {
  sessions_.erase(std::exchange(session.number, 0));
  for (const Receive& receive : std::exchange(session.receives, {})) complete(receive.block, code);
}

Netbios::Deadline Netbios::deadline_after(u8 ticks) const {
  if (ticks == 0) return Deadline::max();
  return std::chrono::steady_clock::now() + ticks * config_.netbios_tick;
}

bool Netbios::wait(const Session& session, short events, Deadline deadline) {
  if (std::chrono::steady_clock::now() >= deadline) return false;
  awaited_ = pollfd{session.connection.socket().get(), events};
  board_.idle();
  return true;
}

}  // namespace pc
