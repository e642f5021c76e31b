#include "pack/extract.h"

#include "dbcs/text.h"
#include "pack/codec/crc32.h"
#include "platform/runtime/text.h"

namespace pack {
namespace {

using platform::FileHandle;
using platform::remove_file;
using platform::rename_file;
namespace attribute = machine::attribute;

constexpr const char* kNewFile = "UN~PACK.NEW";
constexpr const char* kOldFile = "UN~PACK.OLD";

bool SameAsTarget(const EntryRecord& record, const platform::Entry& target) {
  return record.time() == target.time && record.attributes == target.attributes &&
         record.length_a == target.size;
}

// Files are made with the archive attribute alone, and most of them keep it.
Failure set_attributes(const std::string& path, u16 attributes) {
  if (attributes == attribute::kArchive) return {};
  return unless_done(platform::DosIntSetAttr(path, attributes), Reason::file_error);
}

// Lets a file be renamed and deleted, and puts its attributes back if it stays after all.
class Unprotected {
 public:
  Unprotected(const std::string& path, u8 attributes) : path_(path), attributes_(attributes) {
    if (is_protected()) error_ = platform::DosIntSetAttr(path_, 0);
  }
  Error error() const { return error_; }
  void undo() const {
    if (is_protected()) platform::DosIntSetAttr(path_, attributes_);
  }

 private:
  bool is_protected() const { return attributes_ & ~attribute::kArchive; }

  const std::string& path_;
  u8 attributes_;
  Error error_ = Error::none;
};

Failure delete_file(const std::string& path, u8 attributes) {
  const Unprotected file(path, attributes);
  if (failed(file.error())) return {file.error(), Reason::file_error};
  const Error error = remove_file(path);
  if (failed(error)) file.undo();
  return unless_done(error, Reason::delete_failed);
}

// Gives `path` to the new file and `old_file` to the one that had it, or changes nothing.
Error exchange(const std::string& path, const std::string& new_file, const std::string& old_file) {
  if (const Error error = rename_file(path, old_file); failed(error)) return error;
  // A power cut here leaves no file of that name, and the next unpack makes it anew.
  const Error error = rename_file(new_file, path);
  if (failed(error)) rename_file(old_file, path);
  return error;
}

}  // namespace

struct Extractor::Stream {
  u32 length;
  u32 packed_length;
  u32 crc;
  u32 packed_crc;
  Reason if_wrong_crc;
};

Failure Extractor::ExtractEntryFile(const EntryRecord& record, const std::string& path) {
  if (path.size() > kLongestPath) return kBadName;
  // No file can have a name that is not 8.3, so there is none to delete.
  if (!is_dos_path(path)) return record.is_delete() ? Failure{} : kBadName;
  if (auto failure = enter_directory_of(path)) return failure;

  const auto target = find_file(path);
  if (!target && !is_absent(target.error())) return {target.error(), Reason::file_error};
  if (target && target->is_device()) {
    return record.is_delete() ? Failure{} : Failure{Error::access_denied, Reason::create_failed};
  }
  if (record.is_delete()) return target ? delete_file(path, target->attributes) : Failure{};

  if (!target) {
    if (auto failure = write_file(record, path, Reason::create_failed)) return failure;
    return set_attributes(path, record.attributes);
  }
  if (!SameAsTarget(record, *target)) return replace(record, path, target->attributes);
  archive_.skip_data(record);
  return {};
}

Failure Extractor::enter_directory_of(std::string_view path) {
  const std::string_view name = platform::last_part(path);
  if (dbcs::equal_ignoring_case(name, kNewFile) || dbcs::equal_ignoring_case(name, kOldFile)) {
    return {Error::none, Reason::check_failed};  // it would be taken for a leftover
  }
  const std::string_view directory = path.substr(0, path.size() - name.size());
  if (directory_ == directory) return {};
  directory_ = directory;
  for (const char* leftover : {kNewFile, kOldFile}) {
    const Error error = remove_file(*directory_ + leftover);
    // A drive that cannot be written refuses also where there is nothing to remove.
    const bool stays = is_network_failure(error) ||
                       (failed(error) && !is_absent(error) && find_file(*directory_ + leftover));
    if (stays) return {error, Reason::delete_failed};
  }
  return {};
}

Failure Extractor::replace(const EntryRecord& record, const std::string& path, u8 old_attributes) {
  const std::string new_file = *directory_ + kNewFile;
  const std::string old_file = *directory_ + kOldFile;
  // The old file is still whole here, so a full disk or a bad stream costs only the new one.
  if (auto failure = write_file(record, new_file, Reason::close_failed)) return failure;

  const Unprotected target(path, old_attributes);
  const Error error = failed(target.error()) ? target.error() : exchange(path, new_file, old_file);
  if (failed(error)) {
    target.undo();
    remove_file(new_file);
    return {error, Reason::file_error};
  }
  const Failure attributes = set_attributes(path, record.attributes);
  const Failure removal = unless_done(remove_file(old_file), Reason::delete_failed);
  return attributes ? attributes : removal;
}

// Leaves the whole file, or none.
Failure Extractor::write_file(const EntryRecord& record, const std::string& path,
                              Reason if_not_created) {
  const auto handle = platform::dos_create_exclusive(path, attribute::kArchive);
  if (!handle) return {handle.error(), if_not_created};
  FileHandle file(*handle);
  Failure failure = UnpackStreams(record, file);
  // The time comes last: a file that was cut off must not look like the one that it should be.
  if (!failure) {
    failure = unless_done(platform::DosIntSetFileTime(*handle, record.time()), Reason::file_error);
  }
  const Error closed = file.close();
  if (!failure) failure = unless_done(closed, Reason::close_failed);
  if (failure) remove_file(path);
  return failure;
}

Failure Extractor::UnpackStreams(const EntryRecord& r, const FileHandle& file) {
  const Stream a{r.length_a, r.packed_length_a, r.crc_a, r.packed_crc_a, Reason::bad_crc_a};
  const Stream b{r.length_b, r.packed_length_b, r.crc_b, r.packed_crc_b, Reason::bad_crc_b};
  if (b.length != 0) {
    if (auto failure = unpack_stream(b, nullptr)) return failure;
  }
  return unpack_stream(a, &file);
}

// Without a file the stream is only checked.
Failure Extractor::unpack_stream(const Stream& stream, const FileHandle* file) {
  Window& input = archive_.data();
  const u64 end = input.position() + stream.packed_length;
  const Source source = input.up_to(end);
  Crc32 crc;
  Error write_error = Error::none;
  const Sink sink = [&](machine::ConstBytes piece) {
    crc.add(piece);
    if (file) write_error = file->write(piece);
    return !failed(write_error);
  };

  bool whole = false;
  if (stream.crc == stream.packed_crc) {
    whole = stream.length == stream.packed_length && copy_stream(source, sink) == stream.length;
  } else if (stream.packed_length == 0) {
    return {Error::none, Reason::no_memory};
  } else {
    whole = decoder_->LzwDecode(source, stream.length, archive_.output_block(), sink);
  }
  if (!whole) return {failed(write_error) ? write_error : archive_.error(), Reason::check_failed};
  input.seek(end);
  return crc.value() == stream.crc ? Failure{} : Failure{Error::none, stream.if_wrong_crc};
}

}  // namespace pack
