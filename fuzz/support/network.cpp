/*
 * Answers the workstation's NETBIOS calls by running the server's conversation within the same
 * call. A call command opens session 1 and queues its status; each send then queues the server's
 * reply and any data as separate messages. A receive takes from that queue at once, while a posted
 * one is remembered and completed during the next send or hang-up.
 */
#include "support/network.h"

#include <cstring>
#include <utility>

#include "support/target.h"

namespace fuzz {

using machine::netbios::Command;

Network::Network(Rig& rig)
    : resources_(rig.server(), kDiskSize, rig.config.country),
      hook_(rig, machine::vectors::kNetbios, [this](machine::Registers& registers) {
        Ncb& ncb = machine::at<Ncb>(registers.es_bx());
        ncb.return_code = serve(ncb);
        registers.set_al(u8(ncb.return_code));
        return true;
      }) {}

Network::Code Network::serve(Ncb& ncb) {
  if (ncb.command == Command::add_name || ncb.command == Command::delete_name) return Code::ok;
  if (ncb.command == Command::invalid) return Code::invalid_command;
  if (ncb.command == Command::call) {
    conversation_.emplace(resources_, "WS01");
    // Assigning the queue also drops what an earlier session left unread.
    due_ = {text_of(redirector::wire::SessionStatus(machine::Error::none))};
    ncb.session = 1;
    return Code::ok;
  }

  if (!conversation_ || ncb.session != 1) return Code::no_such_session;
  switch (ncb.command) {
    case Command::hang_up: conversation_.reset(), complete_posted(Code::session_closed); break;
    case Command::receive: return receive(ncb);
    case Command::send:
    case Command::chain_send: send(ncb); break;
    // Any other command is taken for a posted receive. The block is kept by address, so it must
    // stay in place until it is completed.
    default: posted_ = &ncb;
  }
  return Code::ok;
}

void Network::send(const Ncb& ncb) {
  std::string request(machine::as_text(machine::memory(ncb.buffer, ncb.length)));
  if (ncb.command == Command::chain_send) {
    request += machine::as_text(machine::memory(ncb.second.buffer, ncb.second.length));
  }
  if (overhear) overhear(request);

  const auto answer = conversation_->answer(machine::as_bytes(request));
  require(answer.has_value(), "the redirector has sent a malformed request");
  due_.emplace_back(machine::as_text(answer->reply));
  if (!answer->data.empty()) due_.emplace_back(machine::as_text(answer->data));
  require(posted_ != nullptr, "nothing waits for the reply");
  // The reply must be queued by now, for receive() fills the posted block from the queue.
  complete_posted(receive(*posted_));
}

Network::Code Network::receive(Ncb& ncb) {
  Delivery delivery{.code = Code::timed_out};
  if (!due_.empty()) {
    delivery = {std::move(due_.front())};
    due_.pop_front();
  }
  if (tamper) tamper(delivery);

  const std::size_t room = ncb.length;
  // With room for 512 bytes, a message of 700 gives 512 now, and the other 188 go back to the
  // front of the queue. That rest passes through `tamper` again when it is fetched.
  ncb.length = u16(std::min(room, delivery.message.size()));
  std::memcpy(machine::memory(ncb.buffer, ncb.length).data(), delivery.message.data(), ncb.length);
  if (delivery.message.size() <= room) return delivery.code;
  due_.push_front(delivery.message.substr(room));
  return Code::message_incomplete;
}

void Network::complete_posted(Code code) {
  // Cleared before the routine runs, since the routine may post its next receive.
  Ncb* const ncb = std::exchange(posted_, nullptr);
  if (ncb == nullptr) return;
  ncb->return_code = code;
  machine::Registers registers;
  registers.set_es_bx(machine::address_of(ncb));
  machine::call(ncb->completion_routine, registers);
}

}  // namespace fuzz
