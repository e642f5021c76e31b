#include "control/start_up.h"

#include <algorithm>
#include <utility>

#include "control/file_outcome.h"
#include "platform/runtime/directory.h"

namespace control {
using namespace platform;
namespace {

// clang-format off
constexpr Reaction kProcessOutcomes[] = {
    // outcome                      result   message
    {any_of(severity::kOk),         kOk},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
constexpr Reaction kConfigurationOutcomes[] = {
    {any_of(severity::kOk),         kOk},
    {kFailed,                       kSevere, Message::wrong_program_directory},
    {kExhausted,                    kSevere, Message::disk_full,        {}, kRecord},
    {kIoFailure,                    kSevere, Message::file_error},
    {kBothLogsFailed,               kSevere},
    {any_of(severity::kBadRequest), kSevere, Message::unexpected_error},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
constexpr Reaction kBreakKeyOutcomes[] = {
    {any_of(severity::kOk),         kOk},
    {kBothLogsFailed,               kSevere, Message::break_keys_failed, {}, kRecord},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
constexpr Reaction kBufferOutcomes[] = {
    {any_of(severity::kOk),         kOk},
    {kExhausted,                    kSevere, Message::out_of_memory,    {}, kRecord},
    {any_of(severity::kBadRequest), kSevere, Message::unexpected_error},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
constexpr Reaction kReleaseOutcomes[] = {
    {any_of(severity::kOk),         kOk},
    {any_of(severity::kBadRequest), kSevere, Message::unexpected_error},
    {kAnythingElse,                 kSevere, Message::unexpected_error, {}, kRecord},
};
// clang-format on

bool went_well(Anchor& anchor, std::span<const Reaction> table, Triple outcome, Call call,
               const Image& dump) {
  const auto inserts = [&](Message message) -> std::vector<Insert> {
    const std::string& program = anchor.process.command_line;
    if (message == Message::wrong_program_directory) return {Insert::word(program)};
    if (message == Message::disk_full) return {Insert::drive_of(program)};
    if (message == Message::break_keys_failed && anchor.config != nullptr) {
      return {Insert::word(anchor.config->requester_name)};
    }
    return {};
  };
  const auto record = [&] {
    post_error(RecordCode::block, {Piece::module(call.module), Piece::action(call.action), dump});
  };
  return react(table, outcome, {.anchor = anchor, .inserts = inserts, .record = record}) == kOk;
}

bool find_own_path(Anchor& anchor) {
  QXLCSPP4(anchor.process);
  return went_well(anchor, kProcessOutcomes, anchor.process.result, {"QXLCSPP4", "PROCESS INFO"},
                   image(anchor.storage));
}

bool acquire_configuration(Anchor& anchor) {
  anchor.path.full_path = anchor.process.command_line;
  QXLCRPG6(anchor.path);
  anchor.config = anchor.path.configuration;
  return went_well(anchor, kConfigurationOutcomes, anchor.path.result,
                   {"QXLCRPG6", "ACQUIRE CUST_TBL"}, image(anchor.path));
}

bool catch_break_keys(Anchor& anchor) {
  anchor.path.break_action = PathBlock::BreakAction::catch_keys;
  QXLCRPG0(anchor.path);
  return went_well(anchor, kBreakKeyOutcomes, anchor.path.result, {"QXLCRPG0", "CTRL_C MANAGER"},
                   image(anchor.storage));
}

bool allocate_header(Anchor& anchor) {
  const Pair allocated = anchor.storage.allocate(sizeof(RequestHeader));
  if (allocated == kOk) anchor.header = &machine::at<RequestHeader>(anchor.storage.storage);
  return went_well(anchor, kBufferOutcomes, anchor.storage.result, {"QXLCSPM0", "ALLOCATE MEMORY"},
                   allocated == kExhausted ? image(anchor.storage) : image(anchor.file));
}

Pair release_header(Anchor& anchor) {
  anchor.storage.release(machine::address_of(std::exchange(anchor.header, nullptr)));
  const auto record = [&] { post_block_record(anchor.storage, {"QXLCSPM3", "RELEASE  MEMORY"}); };
  return react(kReleaseOutcomes, anchor.storage.result, {.anchor = anchor, .record = record});
}

}  // namespace

Pair QXLCCPMI(Anchor& anchor) {
  anchor.enter("QXLCCPMI");
  const bool configured = find_own_path(anchor) && acquire_configuration(anchor);
  // Also after a failure, whose pop-up may be waiting for a key.
  const bool keys_caught = catch_break_keys(anchor);
  return configured && keys_caught && allocate_header(anchor) ? kOk : kSevere;
}

void QXLCCPMT(Anchor& anchor) {
  anchor.enter("QXLCCPMT");
  if (anchor.result == kSevere) RenameToErr(anchor.request_path);
  if (anchor.header != nullptr && release_header(anchor) != kOk) anchor.result = kSevere;
}

void RenameToErr(std::string_view path) {
  constexpr std::string_view kExtension = ".ERR";

  FindRecord found;
  if (path.empty() || failed(DosFindFirst(path, machine::attribute::kAnyFile, found))) return;

  const std::size_t stem = path.size() - std::min(path.size(), kExtension.size());
  std::string name(path[stem] == '.' ? path.substr(0, stem) : path);
  name += kExtension;
  // A server may use a name again. Left as it is, this request would stop every later run.
  if (failed(rename_file(path, name)) && !failed(remove_file(name))) rename_file(path, name);
}

}  // namespace control
