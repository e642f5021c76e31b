#include "control/dispatch.h"

#include <algorithm>
#include <utility>

#include "control/checkpoint.h"
#include "control/closing_messages.h"
#include "control/manager_calls.h"
#include "machine/machine.h"

namespace control::manager {
using namespace platform;
namespace {

struct KindRow {
  Build::Processor Build::*processor;
  Pair elsewhere;  // the answer of a build that does not carry it
};

// In the order of Kind.
constexpr KindRow kKinds[] = {
    {&Build::install, kForInstallBuild},
    {&Build::remove, kForRemoveBuild},
    {&Build::execute, kForExecuteBuild},
    {&Build::restart, kForExecuteBuild},
};

constexpr Call kReadCall{"QXLCSPF2", "READ A FILE"};

Pair refuse(const Piece& evidence) {
  post(Message::unexpected_error);
  post_error(RecordCode::standard, {evidence});
  return kSevere;
}

Pair read_header(Anchor& anchor) {
  if (anchor.file.open(anchor.request_path, {.access = FileBlock::Access::read_write}) != kOk) {
    return judge_file_call(anchor, {"QXLCSPF0", "OPEN A FILE"});
  }
  anchor.request_handle = anchor.file.handle;
  anchor.alert_unwritten = false;
  anchor.file.read(anchor.request_handle, machine::bytes_of(*anchor.header));
  return judge_file_call(anchor, kReadCall);
}

Pair read_entry(Anchor& anchor, std::size_t index) {
  if (anchor.storage.allocate(sizeof(Entry)) != kOk) {
    // Seven entries fit in any agent's memory: the shortage is this workstation's, and the request
    // must not lose its name for it.
    anchor.request_path.clear();
    return judge_storage_call(anchor, {"QXLCSPM0", "ALLOCATE MEMORY"});
  }
  Entry& entry = anchor.entries.emplace_back(machine::at<Entry>(anchor.storage.storage));

  // No offset may wrap round into the header.
  const u64 offset = anchor.header->first_entry_offset + u64{index} * sizeof(Entry);
  if (anchor.file.seek(anchor.request_handle, i32(std::min<u64>(offset, INT32_MAX))) != kOk) {
    return judge_file_call(anchor, kSeekCall);
  }
  anchor.file.read(anchor.request_handle, machine::bytes_of(entry));
  return judge_file_call(anchor, kReadCall);
}

Pair read_request(Anchor& anchor) {
  Pair result = read_header(anchor);
  const le16& count = anchor.header->entry_count;
  if (result == kOk && count > kMaxEntries) return refuse(machine::bytes_of(count));
  for (std::size_t i = 0; result == kOk && i < count; ++i) result = read_entry(anchor, i);
  return result;
}

Pair release_entries(Anchor& anchor) {
  for (const Entry& entry : std::exchange(anchor.entries, {})) {
    if (anchor.storage.release(machine::address_of(&entry)) != kOk) {
      return judge_storage_call(anchor, {"QXLCSPM3", "RELEASE  MEMORY"});
    }
  }
  return kOk;
}

// Tells a resident program, should there be one, that a request has been dealt with.
void notify_resident() {
  constexpr u8 kVector = 0x68;
  constexpr u8 kRequestDealtWith = 3;
  machine::Registers registers{.ax = machine::word(kRequestDealtWith, 0)};
  machine::interrupt(kVector, registers);
}

Pair process(Anchor& anchor, const Build& build) {
  const auto kind = anchor.kind().kind();
  if (!kind) return refuse(machine::bytes_of(anchor.kind()));
  const KindRow& row = kKinds[std::size_t(*kind)];

  const Build::Processor processor = build.*row.processor;
  const Pair result = processor != nullptr ? processor(anchor) : row.elsewhere;
  anchor.enter(kName);
  notify_resident();

  if (processor == nullptr || result == kPostponed || result == kSevere) return result;
  if (result != kOk && result != kFailed) {
    anchor.result = result;
    return refuse(image(anchor));
  }
  const ClosingMessages& closing = closing_messages(*kind);
  std::vector<Insert> inserts;
  if (closing.named) inserts.push_back(Insert::name_parts(anchor.header->name.whole()));
  post(result == kOk ? closing.success : closing.failure, std::move(inserts));
  if (result == kFailed && build.failure_is_incomplete) anchor.incomplete = true;
  return kOk;
}

}  // namespace

Pair DispatchRequest(Anchor& anchor, const Build& build, std::string_view file_name) {
  // Until the checkpoint names it, the request has not been touched, and a failure cannot be its.
  Pair result = write_checkpoint(anchor, file_name);
  if (result != kOk) {
    anchor.request_path.clear();
    return result;
  }
  result = read_request(anchor);
  if (result == kOk) result = process(anchor, build);
  // From here on a failure is not the request's, and must not cost it or its successor their name.
  if (result != kSevere) anchor.request_path.clear();

  if (const Pair released = release_entries(anchor); released != kOk) return released;
  return result == kOk ? write_checkpoint(anchor, "") : result;
}

}  // namespace control::manager
