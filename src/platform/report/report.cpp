/*
 * Turns the one-line calls into requests to the message service. All of them meet in send, which
 * fills the current block and passes it to QXLCRPH0. That block is the module's own until
 * SetReportBlock names another, and it is shared state: its component stays from call to call,
 * while the rest is replaced each time. The splitting of paths and tabbed texts is done here too.
 */
#include "platform/report/report.h"

#include "dbcs/text.h"
#include "platform/config/configuration.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

struct State {
  ReportBlock own;
  // Not owned. The block has to outlive each call made while it is set.
  ReportBlock* given = nullptr;

  ReportBlock& current() { return given != nullptr ? *given : own; }
} state;

// Replaces all of the current block but its header and component with `request`, and sends it.
Pair send(ReportBlock request) {
  ReportBlock& block = state.current();
  // Saved into the request first, because the assignment below overwrites the whole block, with
  // its last result and reply.
  request.header = block.header;
  request.component = block.component;
  block = std::move(request);
  QXLCRPH0(block);
  return block.result.pair;
}

std::vector<Insert> words(std::string_view parts) {
  std::vector<Insert> inserts;
  for (const std::string_view part : SplitAtTabs(parts)) inserts.push_back(Insert::word(part));
  return inserts;
}

Pair post_record(RecordCode code, Piece module, Piece action, Triple values, Piece text,
                 Piece dump = {}) {
  // The order is fixed: RecordCode::standard prints the third to the fifth piece, which are the
  // three values here. An empty dump is still passed as the seventh.
  return post_error(code, {std::move(module), std::move(action), Piece::value(values.pair.primary),
                           Piece::value(values.pair.secondary), Piece::value(values.auxiliary),
                           std::move(text), std::move(dump)});
}

// Padded with NUL. Where the width would cut a character in two, a blank stays in its place.
Piece terminated_field(std::string_view text, u16 width) {
  Piece field = Piece::field("", width);
  // The copy supplies the NUL at the end that a string_view need not have.
  _MC_STRNCPY(field.bytes.data(), std::string(text).c_str(), width);
  return field;
}

}  // namespace

void SetReportBlock(ReportBlock& block) { state.given = &block; }

// Goes back to the module's own block and clears it, so the component must be set again.
void reset_report_block() { state = {}; }

void set_component(std::string_view module) { state.current().component.fill(module, ' '); }

Pair post(Message message, std::vector<Insert> inserts) {
  return send({.type = ReportBlock::Type::log, .message = message, .inserts = std::move(inserts)});
}

Pair post_error(RecordCode code, std::vector<Piece> pieces) {
  return send({.code = code, .type = ReportBlock::Type::error_record, .pieces = std::move(pieces)});
}

Pair post_error(const ErrorRecord& record) {
  std::string action(record.action);
  // Makes the action one byte longer, with the NUL as part of the piece.
  if (record.nul_after_action) action += '\0';
  return post_record(record.code, Piece::module(record.module), Piece::action(action),
                     record.values, Piece::field(record.text, record.text_width, record.text_pad),
                     record.dump);
}

Pair LogMessage(Message message, std::string_view parts) { return post(message, words(parts)); }

Pair LogError(std::string_view source, std::string_view module, std::string_view action,
              std::string_view text, Triple values) {
  // Stays in force for later reports as well, not only for this one.
  set_component(dbcs::to_upper(GetBaseName(source)));
  return post_record(RecordCode::standard, terminated_field(module, Piece::kModuleWidth),
                     terminated_field(action, Piece::kActionWidth), values,
                     terminated_field(text, ErrorRecord::kLongText));
}

Pair ShowPopup(u16 seconds, Message message, const std::vector<Insert>& inserts) {
  using Type = ReportBlock::Type;
  constexpr u16 kReplySize = 2000;
  send({.type = Type::fetch, .message = message, .inserts = inserts, .reply_size = kReplySize});
  // Zero seconds means no time limit: the window waits for Enter.
  return send({.type = seconds != 0 ? Type::timed_popup : Type::popup_until_enter,
               .message = message,
               .inserts = inserts,
               .seconds = seconds});
}

std::vector<std::string_view> SplitAtTabs(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    parts.push_back(text.substr(0, dbcs::find(text, '\t')));
    // Skips the tab too. "a", two tabs and "b" give three parts with an empty one in the middle,
    // but a tab at the end adds none. The parts point into `text`, which must outlive them.
    text.remove_prefix(std::min(parts.back().size() + 1, text.size()));
  }
  return parts;
}

std::string_view GetBaseName(std::string_view path) {
  // Without a backslash the search answers npos, and adding 1 makes that 0, so the whole path is
  // kept.
  return path.substr(dbcs::find_last(path, '\\') + 1);
}

std::string GetBaseDirName() {
  constexpr std::size_t kMaxSize = 15;
  const std::string directory = GetProgramDir().substr(0, kMaxSize);
  // The search starts behind the root, whose own backslash would otherwise end the name:
  // "C:\QXL\BIN" gives "C:\QXL". The limit covers a directory shorter than a root.
  return directory.substr(0, dbcs::find(directory, '\\', std::min(kRootSize, directory.size())));
}

}  // namespace platform
