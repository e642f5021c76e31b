// The enumeration: the names in a packed file, a batch for each call.
#include "pack/archive.h"
#include "pack/operations.h"

namespace pack {

struct Enumeration {
  Archive archive;
};

// Defined here because the type is complete only in this file, and the delete has to run the
// archive's destructor.
void EnumClose::operator()(Enumeration* enumeration) const { delete enumeration; }

namespace {

constexpr Failure kNoMoreEntries{Error::none, Reason::no_more_entries};
constexpr Failure kAnswerFull{Error::none, Reason::answer_full};
constexpr std::size_t kRoomBesidesPath = 7;  // an entry's slot and its path's NUL
constexpr std::size_t kLongestRecord = sizeof(EntryRecord) + Archive::kLongestName + 1;

// The three attribute bits move up one place: read-only and system, 01h and 04h, become 02h and
// 08h.
u8 kind_of(const EntryRecord& record) {
  using namespace machine::attribute;
  u8 kind = record.flags & (EnumeratedEntry::kStamp | EnumeratedEntry::kDelete);
  if (record.flags & entry_flag::kCompressed) kind |= EnumeratedEntry::kCompressed;
  if (record.flags & entry_flag::kStreamB) kind |= EnumeratedEntry::kStreamB;
  return u8(kind | (record.attributes & (kReadOnly | kHidden | kSystem)) << 1);
}

// The reader's failures, in the enumeration's own reasons.
Failure translate(Failure failure) {
  if (failure.reason == Reason::damaged) return failure;
  if (failure.reason == Reason::bad_name) return {Error::none, Reason::check_failed};
  const Error error = failure.system_error;
  return {error, failed(error) ? Reason::entry_unreadable : Reason::cut_short};
}

// Passes over directory entries, which carry no name, and leaves the archive at the next record.
// The record's length is checked before its name is read.
Failure next_named_entry(Archive& archive, EnumeratedEntry& entry) {
  if (!archive.names_remain()) return kNoMoreEntries;
  EntryRecord record;
  do {
    if (auto failure = archive.read_record(record)) return translate(failure);
    if (record.record_length > kLongestRecord) return {Error::none, Reason::check_failed};
    if (record.is_directory()) archive.skip_data(record);
  } while (record.is_directory());
  if (!record.is_file() && !record.is_stamp() && !record.is_delete()) {
    return {Error::none, Reason::entry_unreadable};
  }
  // A directory area of one byte holds just the root's NUL, so the bare name is already the path.
  const bool only_root = archive.header().directories_length <= 1;
  const Failure failure =
      only_root ? archive.read_name(record, entry.path) : archive.read_path(record, entry.path);
  if (failure) return translate(failure);
  archive.skip_data(record);
  entry.kind = kind_of(record);
  return entry.path.size() > kLongestPath ? kBadName : Failure{};
}

Failure EnumStart(EnumerateParameters& parameters) {
  // Without this reset the new enumeration would be constructed while the old one still existed.
  parameters.state.reset();
  parameters.state.reset(new Enumeration);
  Archive& archive = parameters.state->archive;
  if (auto failure = archive.ReadArchiveDirectory(parameters.packed_file)) return failure;
  return archive.header().entry_count > parameters.start_index ? Failure{} : kNoMoreEntries;
}

// A start index of 0 continues where the last batch ended. Any other value rewinds and reads past
// that many names, so 3 makes the fourth entry the first one offered.
Failure EnumBatch(Archive& archive, const EnumerateParameters& parameters) {
  EnumeratedEntry entry;
  if (parameters.start_index != 0) archive.rewind();
  while (archive.names_read() < parameters.start_index) {
    if (auto failure = next_named_entry(archive, entry)) return failure;
  }
  if (!archive.names_remain()) return kNoMoreEntries;
  if (!parameters.entries) return {Error::none, Reason::bad_request};
  if (parameters.answer_length == 0) return kAnswerFull;

  std::size_t room = parameters.answer_length;
  while (parameters.entries->size() < parameters.batch_size) {
    if (auto failure = next_named_entry(archive, entry)) return failure;
    // With room for 100, paths of 20 characters need 27 each: three fit, and the fourth finds only
    // 19 left.
    const std::size_t needed = entry.path.size() + kRoomBesidesPath;
    if (needed > room) return kAnswerFull;  // the entry is passed, and not offered again
    room -= needed;
    parameters.entries->push_back(entry);
  }
  return {};
}

}  // namespace

void EnumerateEntries(Request& request, bool first, EnumerateParameters& parameters) {
  if (parameters.entries) parameters.entries->clear();
  Failure failure = first ? EnumStart(parameters) : Failure{};
  // A start that failed still has its state, so its own failure survives; this catches a
  // continuation after the enumeration has ended.
  if (!parameters.state) failure = {Error::none, Reason::bad_request};
  const bool stopped = !failure && request.status != Status::go_on;
  if (!failure && !stopped) failure = EnumBatch(parameters.state->archive, parameters);

  // A full answer keeps the state for another call, though its failure is still reported below.
  const bool goes_on = !stopped && (!failure || failure == kAnswerFull);
  if (!goes_on) parameters.state.reset();
  // At the normal end the entries gathered so far stay in the answer; a stop or a real failure
  // discards them.
  if (!goes_on && failure != kNoMoreEntries && parameters.entries) parameters.entries->clear();
  // On entry this is the most entries wanted, on return the number delivered, so the caller must
  // set it again before each call.
  parameters.batch_size = parameters.entries ? u32(parameters.entries->size()) : 0;
  request.status = goes_on ? Status::batch : stopped ? Status::stopped : Status::finished;
  request.failure = failure.in(Detail::enumerate);
}

}  // namespace pack
