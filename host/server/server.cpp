#include "server/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <span>
#include <stdexcept>

#include "pc/machine_ini.h"
#include "server/requests/queue.h"
#include "site_folders.h"

namespace server {
namespace {

using network::PacketType;
using network::Refusal;

// A peer that connects and then says nothing is let go after this long.
constexpr std::chrono::seconds kPatienceForCall{30};
constexpr std::chrono::milliseconds kForEver{-1};
// When the host has run out of descriptors, a caller stays in the queue until one is free.
constexpr std::chrono::milliseconds kAcceptPause{20};
// A workstation that hangs up and calls again, as each of its programs does, may call before its
// old connection's end has been read here.
constexpr std::chrono::seconds kPatienceForPredecessor{2};
// How long a probed peer that has lost its power may take to answer.
constexpr std::chrono::milliseconds kRoundTrip{500};
constexpr std::chrono::milliseconds kForAReplyGoingOut{50};

Options checked(Options options) {
  if (!wire::is_name(options.name)) {
    throw std::runtime_error("a server's name has 1 to 8 letters, digits, '#', '$' or '@'");
  }
  if (options.directory.empty()) {
    throw std::runtime_error("DIR is empty: name the server's folder, such as srv");
  }
  if (fs::exists(pc::machine_ini(options.directory))) {
    throw std::runtime_error(options.directory.string() +
                             " is a workstation's folder: give the server a folder of its own");
  }
  // The folders that it makes would pass for a workstation's or for a drive's there.
  const std::vector<fs::path> around = host::folder_and_above(options.directory);
  for (const fs::path& above : std::span(around).subspan(1)) {
    const char* whose = is_server_folder(above)              ? "server's"
                        : fs::exists(pc::machine_ini(above)) ? "workstation's"
                                                             : nullptr;
    if (whose != nullptr) {
      throw std::runtime_error(options.directory.string() + " lies inside the " + whose +
                               " folder " + above.string() +
                               ": give the server a folder of its own");
    }
  }
  options.name = folder::Charset{}.upper(options.name);
  return options;
}

// Held until the descriptor is closed, so that a server that ends in any way lets go of it. None
// for a folder that is still to be made.
folder::Descriptor lock_folder(const fs::path& directory) {
  folder::Descriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder && errno == ENOENT) return folder;
  if (folder && flock(folder.get(), LOCK_EX | LOCK_NB) == 0) return folder;
  if (errno == EWOULDBLOCK) {
    throw std::runtime_error("another server serves " + directory.string() +
                             " already: stop it first, or give this one another folder");
  }
  throw std::system_error(errno, std::generic_category(), "cannot lock " + directory.string());
}

// A peer that has lost its power has forgotten the connection and answers whatever arrives on it
// with a reset, which ends the session at once; a live one passes over a keep-alive. The probe
// waits for a reply that is going out only for a moment, as the thread that sends it may have
// been put aside just after, and not at all for room: a connection that has a reply stuck or no
// room has data on the way already, which probes the peer as well.
void probe(network::Connection& connection, std::timed_mutex& sending) {
  const std::unique_lock idle(sending, kForAReplyGoingOut);
  pollfd room{connection.socket().get(), POLLOUT};
  if (idle && poll(&room, 1, 0) == 1 && room.revents == POLLOUT) {
    connection.send({{PacketType::keep_alive}});
  }
}

// Whether the peer of a connection has gone: it has ended it, or answers a probe with a reset. An
// end that comes while it is probed is not taken for one: it is the end of a program of a live
// workstation, and the next one is its own. Unlocks `lock` while it waits.
bool peer_has_gone(network::Connection& connection, std::timed_mutex& sending,
                   std::unique_lock<std::mutex>& lock) {
  // Its own descriptor, which stays good should the connection be closed meanwhile.
  const folder::Descriptor watched(fcntl(connection.socket().get(), F_DUPFD_CLOEXEC, 0));
  pollfd ended{watched.get(), POLLRDHUP};
  if (poll(&ended, 1, 0) != 0) return true;
  probe(connection, sending);
  pollfd reset{watched.get(), 0};  // a reset, or any error, is reported without being asked for
  lock.unlock();
  const bool gone = poll(&reset, 1, int(kRoundTrip.count())) != 0;
  lock.lock();
  return gone;
}

}  // namespace

Server::Server(Options options)
    : options_(checked(std::move(options))),
      sole_server_(lock_folder(options_.directory)),
      listener_(network::listen_at(options_.listen)),
      resources_(options_.directory, options_.disk_size, options_.country) {
  if (!sole_server_) sole_server_ = lock_folder(options_.directory);
  log(options_.name + " is listening on " + address());
  acceptor_ = std::thread(&Server::accept_peers, this);
}

Server::~Server() {
  shutdown(listener_.get(), SHUT_RDWR);
  acceptor_.join();
  {
    const std::scoped_lock lock(peers_mutex_);
    for (const Peer& peer : peers_) {
      if (peer.connection) shutdown(peer.connection->socket().get(), SHUT_RDWR);
    }
  }
  for (Peer& peer : peers_) peer.thread.join();
}

void Server::accept_peers() {
  for (;;) {
    pollfd listening{listener_.get(), POLLIN};
    if (poll(&listening, 1, -1) <= 0) continue;
    if (listening.revents & POLLHUP) return;
    if (network::Socket socket = network::accept_from(listener_)) {
      admit(std::move(socket));
    } else {
      std::this_thread::sleep_for(kAcceptPause);
    }
  }
}

void Server::admit(network::Socket socket) {
  const std::scoped_lock lock(peers_mutex_);
  std::erase_if(peers_, [](Peer& peer) {
    if (!peer.connection) peer.thread.join();
    return !peer.connection;
  });
  Peer& peer = peers_.emplace_back();
  network::Connection& connection =
      peer.connection.emplace(std::move(socket), network::kWorkBetweenRequests);
  try {
    peer.thread = std::thread([this, &peer, &connection] {
      serve(connection);
      const std::scoped_lock done(peers_mutex_);
      peer.connection.reset();
    });
  } catch (const std::system_error&) {
    peers_.pop_back();
    log("refused a connection: the host has no thread to spare");
  }
}

void Server::serve(network::Connection& connection) {
  const std::optional<std::string> workstation = take_call(connection);
  if (!workstation) return;
  if (!folder_in_place()) {
    // Served on, it would make the folder anew, and show the workstation none of its requests.
    log("refused a call: " + *workstation + " called, but " + options_.directory.string() +
        " has been moved or deleted: serve it again where it is now");
    const wire::SessionStatus refused = Error::network_access_denied;
    connection.send(
        {{PacketType::positive_response}, {PacketType::message, machine::bytes_of(refused)}});
    return;
  }
  Session session{connection};
  if (!hold(*workstation, session)) {
    log("refused a call: " + *workstation + " is in session already, and a name is held once");
    const Refusal refusal = Refusal::not_listening_for_caller;
    connection.send({{PacketType::negative_response, machine::bytes_of(refusal)}});
    return;
  }
  converse(*workstation, session);
  release(*workstation);
}

void Server::converse(const std::string& workstation, Session& session) {
  Conversation conversation(resources_, workstation,
                            [this](const std::string& line) { log(line); });
  log(workstation + " called");
  network::Connection& connection = session.connection;
  const auto send = [&](std::initializer_list<network::Packet> packets) {
    const std::scoped_lock sending(session.sending);
    return connection.send(packets);
  };
  const wire::SessionStatus accepted = Error::none;
  bool alive =
      send({{PacketType::positive_response}, {PacketType::message, machine::bytes_of(accepted)}});
  while (alive) {
    const std::optional<network::Packet> packet = connection.receive();
    if (!packet) return;
    const std::optional<Answer> answer =
        packet->type == PacketType::message ? conversation.answer(packet->body) : std::nullopt;
    if (!answer) return log(workstation + " was refused and cut off: it sent a malformed message");
    const network::Packet reply{PacketType::message, answer->reply};
    alive =
        answer->data.empty() ? send({reply}) : send({reply, {PacketType::message, answer->data}});
  }
}

bool Server::folder_in_place() const {
  struct stat served {};
  struct stat there {};
  return fstat(sole_server_.get(), &served) == 0 && stat(options_.directory.c_str(), &there) == 0 &&
         served.st_dev == there.st_dev && served.st_ino == there.st_ino;
}

bool Server::hold(const std::string& workstation, Session& session) {
  std::unique_lock lock(sessions_mutex_);
  const auto free = [&] { return !sessions_.contains(workstation); };
  if (!free()) {
    Session& older = *sessions_.at(workstation);
    if (!peer_has_gone(older.connection, older.sending, lock)) return false;
  }
  if (!session_ended_.wait_for(lock, kPatienceForPredecessor, free)) return false;
  sessions_[workstation] = &session;
  return true;
}

void Server::release(const std::string& workstation) {
  {
    const std::scoped_lock lock(sessions_mutex_);
    sessions_.erase(workstation);
  }
  session_ended_.notify_all();
}

std::optional<std::string> Server::take_call(network::Connection& connection) {
  connection.set_patience(kPatienceForCall);
  const std::optional<network::Packet> packet = connection.receive();
  connection.set_patience(kForEver);
  if (!packet) return std::nullopt;

  const auto refuse = [&](Refusal refusal, const std::string& why) {
    log("refused a call: " + printable(why));
    connection.send({{PacketType::negative_response, machine::bytes_of(refusal)}});
    return std::nullopt;
  };
  const auto request = network::SessionRequest::decode(packet->body);
  if (packet->type != PacketType::session_request || !request) {
    return refuse(Refusal::unspecified, "it is no NETBIOS session request");
  }
  std::string calling = network::plain_name(request->calling);
  const std::string called = network::plain_name(request->called);
  if (called != options_.name || request->called.whole().back() != wire::kNameSuffix) {
    return refuse(Refusal::called_name_not_present, calling + " asked for " + called);
  }
  if (!wire::is_name(calling)) {
    return refuse(Refusal::not_listening_for_caller, '"' + calling + "\" is no workstation's name");
  }
  return calling;
}

void Server::log(const std::string& line) {
  const std::scoped_lock lock(log_mutex_);
  if (options_.log) options_.log(line);
}

}  // namespace server
