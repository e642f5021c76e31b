// A server that workstations can call, for as long as the object lives.
//
// Each connection has a thread of its own, so no peer can hold up another. The protocol has no
// login: whoever can reach the address can use every resource, under any workstation's name. A
// name is in one session at a time, as a NETBIOS name is held once on a network.
#pragma once

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "folder/descriptor.h"
#include "network/connection.h"
#include "server/conversation.h"

namespace server {

struct Options {
  fs::path directory;
  std::string name = "SERVER1";
  std::string listen = "127.0.0.1:1139";  // port 0 asks for a free one
  std::optional<u64> disk_size;           // of each resource, in bytes
  u16 country = 1;  // says which bytes of a file name lead a double-byte character
  Log log;          // never called by two threads at once
};

class Server {
 public:
  // It is listening when this returns. Throws std::runtime_error, with a text for the user, also
  // when another server serves the same folder.
  explicit Server(Options options);
  // Ends every session.
  ~Server();

  // "address:port"
  std::string address() const { return network::local_address(listener_); }
  // In upper case.
  const std::string& name() const { return options_.name; }

 private:
  struct Peer {
    std::optional<network::Connection> connection;  // none once the thread is done with it
    std::thread thread;
  };

  // One workstation's session, for as long as it holds its name.
  struct Session {
    network::Connection& connection;
    std::timed_mutex sending;  // a reply and a probe of the peer go out one after the other
  };

  void accept_peers();
  void admit(network::Socket socket);
  void serve(network::Connection& connection);
  // Answers the caller's name, or none after a refusal.
  std::optional<std::string> take_call(network::Connection& connection);
  void converse(const std::string& workstation, Session& session);
  // Whether the folder that is locked is still the one at its path.
  bool folder_in_place() const;
  // Whether the session may have the name: once an older session of that name has ended, if its
  // peer had gone when this one called.
  bool hold(const std::string& workstation, Session& session);
  void release(const std::string& workstation);
  void log(const std::string& line);

  const Options options_;
  folder::Descriptor sole_server_;  // locks the folder while it is served
  network::Socket listener_;
  Resources resources_;
  std::mutex log_mutex_;
  std::mutex sessions_mutex_;
  std::condition_variable session_ended_;
  std::map<std::string, Session*> sessions_;  // by workstation
  std::mutex peers_mutex_;
  std::list<Peer> peers_;
  std::thread acceptor_;
};

}  // namespace server
