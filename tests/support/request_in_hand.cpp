/*
 * Brings an agent to the middle of a request without the steps that normally lead there. begin()
 * puts the request's file on the server, starts the workstation, attaches the two resources and
 * opens the file. add_entry() needs the anchor that begin() makes, and changes the header and the
 * entries in memory but not the file.
 */
#include "support/request_in_hand.h"

#include <stdexcept>

#include "control/requester.h"
#include "redirector/state.h"

namespace test {
using namespace control;

void RequestInHand::begin(Kind kind) {
  header_ = {};
  header_.name.fill("REQUEST", ' ');
  header_.kind.install = kind == Kind::install;
  header_.kind.remove = kind == Kind::remove;
  header_.kind.execute = kind == Kind::execute;
  header_.kind.restart = kind == Kind::restart;
  header_.kind.target_side = TargetSide::workstation;
  header_.kind.local_target = LocalTarget::given;
  header_.state.backup_taken = Answer::no;
  header_.state.space = SpaceStatus::unchecked;
  server.write("REQREPLY/WS01/CMF00001.CLI", machine::as_text(machine::bytes_of(header_)));

  // This state is global to the test process, so what an earlier start left in it must go before
  // the workstation starts.
  redirector::state = {};
  start();
  Anchor& made = anchor_.emplace();
  made.config = &configuration();
  // The anchor points at the same header that add_entry() and alert() use, so a change made
  // through either side shows in both.
  made.header = &header_;
  made.request_path = R"(Z:\CMF00001.CLI)";
  // The order counts, and the first failure ends it: the file on Z: can be opened only once the
  // request directory is attached.
  if (failed(QXLCCCSR(made)) || failed(QXLCCCAS(made, kRequestDirectory)) ||
      failed(QXLCCCAS(made, kFileServer)) ||
      failed(
          made.file.open(made.request_path, {.access = platform::FileBlock::Access::read_write}))) {
    throw std::runtime_error("the request cannot be taken up");
  }
  made.request_handle = made.file.handle;
}

Entry& RequestInHand::add_entry(const std::string& name, std::string_view target) {
  const bool removal = header_.kind.remove;
  // A deque leaves its elements in place when it grows at the end, so the returned reference
  // outlasts later calls.
  Entry& entry = entries_.emplace_back();
  entry.install_kind.fill(removal ? install_kind::kInstalled : install_kind::kUnpack);
  entry.type = EntryType::package;
  entry.name.fill(name, ' ');
  entry.change_file.fill(R"(Y:\)" + name + ".PKG");
  // For APP a removal has Z:APP.BAK, without the backslash, and the other kinds have Z:\APP.BAK.
  entry.packed_file.fill((removal ? "Z:" : R"(Z:\)") + name + ".BAK");
  entry.local_target.fill(target);

  // Uses the count before the entry is added: the first one sets selected[0] and then makes
  // entry_count 1.
  header_.state.selected[anchor_->entries.size()] = true;
  anchor_->entries.emplace_back(entry);
  header_.entry_count = u16(anchor_->entries.size());
  return entry;
}

}  // namespace test
