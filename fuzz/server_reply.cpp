// Replies from a server, through the whole redirector and what calls it.
//
// The input chooses an errand, and then has a piece for each message that our own server sends: how
// to falsify it. An empty piece lets a message pass, so the errand gets as far as any of them.
#include "pc/dos/arena.h"
#include "platform/calls/gate.h"
#include "support/errands.h"
#include "support/network.h"
#include "support/target.h"

namespace fuzz {
namespace {

enum class Edit : u8 { overwrite, resize, replace, netbios_code, count };

void falsify(Network::Delivery& delivery, std::string_view edits) {
  std::string& message = delivery.message;
  while (!edits.empty()) {
    delivery.code = Network::Code::ok;
    switch (Edit(take_byte(edits) % u8(Edit::count))) {
      case Edit::overwrite: {
        const std::size_t at = take_byte(edits);
        const std::string_view bytes = take(edits, take_byte(edits));
        message.resize(std::max(message.size(), at));
        message.replace(at, bytes.size(), bytes);
        break;
      }
      case Edit::resize: message.resize(take_word(edits), 'x'); break;
      case Edit::replace: message = take(edits, edits.size()); break;
      default: delivery.code = Network::Code(take_byte(edits)); return;
    }
  }
}

std::string vectors() { return std::string(machine::as_text(machine::memory({}, 256 * 4))); }

struct Subject : Rig {
  Subject() { remember(); }
};

}  // namespace

// Each errand as it is, and once for each message with that one spelt out for the fuzzer to change.
std::vector<std::string> seeds() {
  constexpr std::size_t kTelling = 100;  // bytes of a reply; zeros follow
  Subject rig;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < errands().size(); ++i) {
    const std::string head = {0, char(i), 100, 0};
    std::string passed;
    inputs.push_back(head);
    rig.start();
    Network network(rig);
    network.tamper = [&](Network::Delivery& delivery) {
      const std::string bytes = delivery.message.substr(0, kTelling);
      inputs.push_back(head + passed + char(Edit::overwrite) + '\0' + char(bytes.size()) + bytes);
      passed += kMark;
    };
    run_attached(errands()[i], 100);
    rig.put_back([](auto&) { return true; });
  }
  return inputs;
}

void run(std::string_view input) {
  static Subject rig;
  rig.start(take_byte(input) & 1);
  const Errand errand = errands()[take_byte(input) % errands().size()];
  const u16 size = take_word(input);
  Network network(rig);
  network.tamper = [&](Network::Delivery& delivery) { falsify(delivery, take_piece(input)); };

  platform::install_critical_error_handler();
  const std::string vectors_before = vectors();
  const u16 free_before = pc::dos::arena::largest_free();
  run_attached(errand, size);
  require(vectors() == vectors_before, "a vector was not put back");
  require(pc::dos::arena::largest_free() == free_before, "memory was lost or damaged");
  rig.put_back(
      [](auto& path) { return is_within(path, "D/APP") || is_within(path, "SERVER/FILESERV"); });
}

}  // namespace fuzz
