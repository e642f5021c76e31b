/*
 * Appends entries to the packed output, each a fixed record followed, except for directories, by
 * its name and, for full file entries, its data. A file's record is written before its packed
 * length and CRCs are known, so it is patched in place once the data is out. Data goes through the
 * LZW encoder when there is one, and falls back to a plain copy by rewinding both output and
 * input. Steps share one record by reference, and the first failure ends the entry.
 */
#include "pack/entry_writer.h"

#include "pack/codec/crc32.h"

namespace pack {
namespace {

namespace attribute = machine::attribute;

constexpr u32 kShortestCoded = 120;  // a shorter stream is stored without an attempt

EntryRecord new_record(u8 flags, Placement placement) {
  EntryRecord record{};
  record.record_length = sizeof record;
  record.flags = flags;
  record.magic = EntryRecord::kMagic;
  record.directory = placement.directory;
  return record;
}

// Options replace the three bits rather than filter them: a hidden file with the archive bit,
// under the read-only option alone, is recorded as read-only plus archive. With none of the
// options, the file's own attributes pass unchanged.
u8 recorded_attributes(u8 attributes, u8 item_options) {
  u8 chosen = 0;
  if (item_options & item_option::kReadOnly) chosen |= attribute::kReadOnly;
  if (item_options & item_option::kHidden) chosen |= attribute::kHidden;
  if (item_options & item_option::kSystem) chosen |= attribute::kSystem;
  if (chosen == 0) return attributes;
  return (attributes & ~(attribute::kReadOnly | attribute::kHidden | attribute::kSystem)) | chosen;
}

}  // namespace

EntryWriter::EntryWriter(OutputFile& output, machine::Bytes input_buffer, bool compress)
    : output_(output),
      input_buffer_(input_buffer),
      encoder_(compress ? std::make_unique<LzwEncoder>() : nullptr) {}

// Bypasses write_head, so the count stays as it is and the record length remains that of the bare
// record, 62.
Failure EntryWriter::AddDirectoryEntry(Placement placement) {
  const EntryRecord record = new_record(entry_flag::kDirectory, placement);
  output_.write(bytes_of(record));
  return output_.failure();
}

Failure EntryWriter::add_delete_entry(Placement placement, std::string_view name) {
  const bool stamp_only = placement.item_options & item_option::kStampOnly;
  EntryRecord record =
      new_record(stamp_only ? entry_flag::kStampedDelete : entry_flag::kDelete, placement);
  return write_head(record, name);
}

Failure EntryWriter::AddFileEntry(Placement placement, const std::string& path,
                                  const platform::Entry& file) {
  EntryRecord record = new_record(entry_flag::kStamp, placement);
  record.created = record.accessed = record.written = {file.time.date, file.time.time};
  record.length_a = file.size;
  record.attributes = file.attributes;
  if (placement.item_options & item_option::kStampOnly) return write_head(record, file.name);

  // The flag says only that coding was attempted; a stream that fell back to a plain copy keeps
  // it.
  record.flags = entry_flag::kFile | (encoder_ ? entry_flag::kCompressed : 0);
  record.attributes = recorded_attributes(file.attributes, placement.item_options);
  // An upper bound, as coded data is never longer than the file: an 8-character name and 1000
  // bytes of data give 62 + 8 + 1 + 1000 = 1071.
  output_.keep_together(sizeof record + file.name.size() + 1 + u64{file.size});
  const u32 start = output_.position();
  if (auto failure = write_head(record, file.name)) return failure;
  if (auto failure = write_data(record, path)) return failure;
  output_.patch(start, bytes_of(record));
  return output_.failure();
}

// Sets the length in the caller's record, so a later patch of the whole record carries it too.
Failure EntryWriter::write_head(EntryRecord& record, std::string_view name) {
  record.record_length = u16(sizeof record + name.size() + 1);
  output_.write(bytes_of(record));
  output_.write(std::string(name) + '\0');
  ++count_;
  return output_.failure();
}

Failure EntryWriter::write_data(EntryRecord& record, const std::string& path) {
  using namespace machine::open_mode;
  auto handle = platform::FileHandle::open(path, kRead | kDenyNone);
  if (!handle) return {handle.error(), Reason::file_error, Detail::pack_entry};
  InputFile file(std::move(*handle), record.length_a);
  Window input(file, input_buffer_);

  const bool whole = encoder_ ? CompressEntryStreams(record, input) : CopyStoredFile(record, input);
  // A refused write also makes the copy incomplete, so the output's failure is looked at first;
  // otherwise it would be reported as a short read.
  if (auto failure = output_.failure()) return failure;
  if (!whole) {
    return {file.error(), Reason::check_failed, encoder_ ? Detail::compressor : Detail::pack_entry};
  }
  return unless_done(file.close(), Reason::close_failed).in(Detail::pack_entry);
}

bool EntryWriter::CompressEntryStreams(EntryRecord& record, Window& input) {
  const u32 length = record.length_a;
  if (length < kShortestCoded) return CopyStoredFile(record, input);

  const u32 start = output_.position();
  Crc32 crc;
  Crc32 packed_crc;
  const Source source = [&] {
    const machine::ConstBytes piece = input.next(length - input.position());
    crc.add(piece);
    return piece;
  };
  const Sink sink = [&](machine::ConstBytes piece) {
    packed_crc.add(piece);
    return output_.write(piece);
  };
  // An attempt never passes the length, so the stored form leaves nothing of it standing. Equal
  // CRCs are the mark of that form, and cannot be left to a coded stream.
  const auto packed_length = encoder_->LzwEncode(source, length, sink);
  // A coded result exactly as long as the file is still kept. The copy computes its CRC afresh,
  // since the attempt may have read only part of the file.
  if (!packed_length || crc.value() == packed_crc.value()) {
    output_.rewind(start);
    input.seek(0);
    return CopyStoredFile(record, input);
  }
  record.packed_length_a = *packed_length;
  record.crc_a = crc.value();
  record.packed_crc_a = packed_crc.value();
  // The encoder takes an empty piece for the end and finishes normally, so only the position
  // reveals a file that ended early.
  return input.position() == length;
}

bool EntryWriter::CopyStoredFile(EntryRecord& record, Window& input) {
  Crc32 crc;
  const u64 count = copy_stream(input.up_to(record.length_a), [&](machine::ConstBytes piece) {
    crc.add(piece);
    return output_.write(piece);
  });
  record.packed_length_a = record.length_a;
  record.crc_a = record.packed_crc_a = crc.value();
  return count == record.length_a;
}

}  // namespace pack
