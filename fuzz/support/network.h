// NETBIOS for as long as the object lives, with our server's conversation at its other end. There
// is no socket and no thread, and a reply that does not come times out at once.
#pragma once

#include <deque>

#include "server/conversation.h"
#include "support/rig.h"

namespace fuzz {

class Network {
 public:
  using Code = machine::netbios::Code;

  // What one receive gets.
  struct Delivery {
    std::string message;
    Code code = Code::ok;
  };

  // Make it after the workstation is started.
  explicit Network(Rig& rig);

  // Sees each request.
  std::function<void(std::string_view)> overhear;
  // May change each message from the server, or the one that a receive waits for in vain.
  std::function<void(Delivery&)> tamper;

 private:
  using Ncb = machine::netbios::Ncb;

  Code serve(Ncb& ncb);
  void send(const Ncb& ncb);
  Code receive(Ncb& ncb);
  void complete_posted(Code code);

  server::Resources resources_;
  std::optional<server::Conversation> conversation_;
  std::deque<std::string> due_;
  Ncb* posted_ = nullptr;
  test::Hook hook_;
};

}  // namespace fuzz
