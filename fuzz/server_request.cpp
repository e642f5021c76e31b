// Requests to our server. Each piece of the input is one, from either of two connections of WS01.
#include <sys/socket.h>

#include "network/connection.h"
#include "support/errands.h"
#include "support/network.h"
#include "support/target.h"

namespace fuzz {
namespace {

namespace wire = redirector::wire;

// In the first byte of a piece. Without the last two, a request is given its proper length.
enum Option : u8 { kSecondConnection = 1, kAsItIs = 2, kAsPackets = 4 };

// run() lets a request change what lies below one of these, but not the entry itself. A new
// "SERVER/FILESERV/A" is put back quietly, while new attributes on "SERVER/FILESERV" or any change
// in WS02's folder end the process as a finding.
constexpr std::string_view kResources[] = {"SERVER/FILESERV", "SERVER/IMAGEA", "SERVER/IMAGEB",
                                           "SERVER/REQREPLY/WS01"};

struct Subject : Rig {
  Subject() {
    // Both links lead out of FILESERV: the first to a file that holds kSecret, the second to the
    // folder of another workstation. A server that followed them would be caught by ask() or by
    // put_back().
    fs::create_symlink("../KEEP.DAT", server() / "FILESERV/LINK");
    fs::create_symlink("../REQREPLY/WS02", server() / "FILESERV/WS02");
    test::write_file(server() / "FILESERV/lower/case.txt", "text");
    remember();
  }
};

void ask(server::Conversation& conversation, machine::ConstBytes bytes) {
  // A copy of just that size, so that the sanitizer sees its end.
  const std::vector request(bytes.begin(), bytes.end());
  // No answer is an accepted outcome here, for the input may be malformed. Network::send() is
  // stricter, since its requests come from our own redirector.
  const auto answer = conversation.answer(request);
  if (!answer) return;
  require(answer->reply.size() >= sizeof(wire::Outcome), "a reply has no status");
  require(answer->data.size() <= wire::Message(request).as<wire::Transfer>().count,
          "more data was sent than was asked for");
  require(machine::as_text(answer->data).find(kSecret) == std::string_view::npos,
          "a file outside the resources was read");
}

// Cuts the piece or pads it with zeros. If IfsRequestLength gives 40, a piece of 10 bytes gains 30
// zeros; a write whose count is 5 becomes 45 bytes long.
std::string with_proper_length(std::string_view piece) {
  const wire::Message message(machine::as_bytes(piece));
  const bool has_data = message.as<wire::Header>().type == wire::Type::write;
  std::string request(piece);
  request.resize(IfsRequestLength(message) + (has_data ? +message.as<wire::Transfer>().count : 0));
  return request;
}

void ask_in_packets(server::Conversation& conversation, std::string_view stream) {
  int ends[2];
  require(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0, "there is no socket to be had");
  network::Connection connection{network::Socket(ends[0])};
  // The sending end is a temporary, gone when the statement ends, so the loop below gets what was
  // sent and then the end of the stream. Nobody reads yet, so a send that waited for room in the
  // buffer would hang; hence MSG_DONTWAIT.
  send(network::Socket(ends[1]).get(), stream.data(), stream.size(), MSG_DONTWAIT);
  while (const auto packet = connection.receive()) {
    if (packet->type == network::PacketType::message) {
      ask(conversation, packet->body);
    } else if (const auto call = network::SessionRequest::decode(packet->body)) {
      // The text is dropped; the call is made only to put a name of arbitrary bytes through both
      // functions.
      server::printable(network::plain_name(call->calling));
    }
  }
  require(connection.ended(), "a closed connection was not noticed");
}

// A packet is its type, a zero, the body's length with the high byte first, and the body. An empty
// body gives a length of 0, and one over 65535 bytes would not fit the field.
std::string packet(network::PacketType type, const std::string& body) {
  return std::string{char(type), 0} + text_of(machine::be16(u16(body.size()))) + body;
}

}  // namespace

// What the redirector says on each errand.
std::vector<std::string> seeds() {
  Subject rig;
  std::vector<std::string> inputs;
  for (const Errand errand : errands()) {
    std::vector<std::string> requests;
    rig.start();
    Network network(rig);
    network.overhear = [&](std::string_view request) {
      // The leading zero is the option byte: first connection, proper length. Zeros at the end can
      // go, because with_proper_length() pads them on again when the seed is run.
      requests.push_back('\0' + std::string(request.substr(0, request.find_last_not_of('\0') + 1)));
    };
    run_attached(errand, 20);
    // This zero is the byte that run() takes first, and it chooses country 1.
    inputs.push_back('\0' + join(requests));
    // Errands are meant to change files, so everything is allowed, and the next errand starts from
    // the remembered folders.
    rig.put_back([](auto&) { return true; });
  }
  const network::SessionRequest call{wire::network_name("SERVER1"), wire::network_name("WS01")};
  inputs.push_back(std::string{0, kAsPackets} +
                   packet(network::PacketType::session_request, call.encode()) +
                   packet(network::PacketType::keep_alive, "") +
                   packet(network::PacketType::message, text_of(wire::Transfer{wire::Type::read})));
  return inputs;
}

void run(std::string_view input) {
  // Built once for the whole process; put_back() at the end of each run is what keeps inputs
  // apart.
  static Subject rig;
  {
    // The inner block ends the conversations and their resources before put_back() surveys the
    // folders.
    server::Resources resources(rig.server(), kDiskSize, take_byte(input) & 1 ? 81 : 1);
    server::Conversation first(resources, "WS01", [](auto&) {});
    server::Conversation second(resources, "WS02");
    while (!input.empty()) {
      std::string_view piece = take_piece(input);
      const u8 options = take_byte(piece);
      server::Conversation& conversation = options & kSecondConnection ? second : first;
      if (options & kAsPackets) {
        // kAsPackets is tested first, so kAsItIs has no effect beside it.
        ask_in_packets(conversation, piece);
      } else {
        ask(conversation,
            machine::as_bytes(options & kAsItIs ? std::string(piece) : with_proper_length(piece)));
      }
    }
  }
  rig.put_back([](auto& path) {
    return std::ranges::any_of(
        kResources, [&](auto resource) { return is_within(path, resource) && path != resource; });
  });
}

}  // namespace fuzz
