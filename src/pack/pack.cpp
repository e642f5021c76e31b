// The pack: sets the packed file up, has the pack list worked through, and finishes the file.
#include "dbcs/text.h"
#include "pack/walk.h"
#include "pack/work_buffer.h"
#include "platform/calls/copy.h"
#include "platform/calls/drives.h"

namespace pack {
namespace {

using platform::FileHandle;

Failure set_up_failure(Error error, Reason reason) { return {error, reason, Detail::pack_set_up}; }

// The parts of a packed file, as a failed write into each is reported. The directories and the
// trailer are appended when the entries are done.
constexpr Part kSetUp{Reason::file_error, Detail::pack_set_up};  // the end mark and the header
constexpr Part kEntries{Reason::write_failed, Detail::pack_entry};
constexpr Part kClosing{Reason::write_failed, Detail::pack_set_up};

// An empty root stands for the current directory. One that begins with a backslash lies on the
// current drive, as it does for an unpack: taking the current directory for it would pack files
// that it does not name.
platform::Result<std::string> SetSourceRoot(std::string_view root) {
  if (root.starts_with('\\')) {
    return as_directory(std::string{platform::current_drive(), ':'} + dbcs::to_upper(root));
  }
  if (!root.empty()) return as_directory(dbcs::to_upper(root));
  const auto current = platform::current_directory();
  if (!current) return current.error();
  return as_directory(*current);
}

Reason reason_for_copy(Error error) {
  if (error == Error::path_not_found || error == Error::invalid_name) return Reason::path_not_found;
  return error == Error::access_denied ? Reason::access_denied : Reason::check_failed;
}

Failure copy_prefix(std::string_view prefix, std::string_view packed_file) {
  if (const Error error = find_file(prefix).error(); failed(error)) {
    return {is_network_failure(error) ? error : Error::none, Reason::not_found,
            Detail::prefix_missing};
  }
  if (const auto there = platform::FindStat(packed_file); there && there->is_directory()) {
    return set_up_failure(Error::access_denied, Reason::file_error);
  }
  const Error error = platform::DosCopy(prefix, packed_file, platform::copy_option::kReplace);
  return failed(error) ? set_up_failure(error, reason_for_copy(error)) : Failure{};
}

// The copy of a prefix file has that file's attributes.
Error make_writable(std::string_view path) {
  u16 attributes = 0;
  if (const Error error = platform::DosQFileMode(path, attributes); failed(error)) return error;
  return platform::DosIntSetAttr(path, attributes & ~machine::attribute::kReadOnly);
}

Header new_header(const PackRecord& record) {
  const auto table_length = u32(record.parameter_table.size());
  const auto list_length = u32(record.pack_list.size());
  const auto target_length = u16(record.default_target ? record.default_target->size() + 1 : 0);
  return {.length = u32(sizeof(Header)) + table_length + list_length + target_length,
          .directories_length = 0,
          .magic = Header::kMagic,
          .parameter_table_length = table_length,
          .entry_count = 0,
          .flags = record.header_flags,
          .parameter_table_length_again = table_length,
          .pack_list_length = list_length,
          .default_target_length = target_length};
}

class Packer {
 public:
  Packer(const PackRecord& record, PackForm form) : record_(record), form_(form) {}

  Failure run() {
    const Failure failure = build();
    output_.reset();
    if (failure && begun_) platform::remove_file(record_.packed_file);
    return failure;
  }

 private:
  Failure build() {
    const auto root = SetSourceRoot(record_.source_root);
    if (!root) return {root.error(), Reason::check_failed, Detail::pack_entry};
    if (!buffer_) return {Error::not_enough_memory, Reason::no_memory, Detail::pack_entry};
    if (auto failure = OpenPackedFile()) return failure;
    if (auto failure = write_header()) return failure;

    EntryWriter writer(*output_, buffer_.input(), record_.options & PackRecord::kCompress);
    Walk walk(record_, form_, *root, writer);
    if (auto failure = walk.PackList()) return failure;
    return finish(writer.count(), walk.directories());
  }

  Failure write_header() {
    output_->write(bytes_of(kEndMark));
    header_start_ = output_->position();
    output_->write(bytes_of(header_));
    output_->write(record_.parameter_table);
    output_->write(record_.pack_list);
    if (record_.default_target) output_->write(std::string(*record_.default_target) + '\0');
    output_->begin(kEntries);
    return output_->failure();
  }

  // The trailer comes last, so a file that the power cut short does not pass for a packed one.
  Failure finish(u32 entry_count, std::string_view directories) {
    header_.directories_length = u32(directories.size());
    header_.entry_count = entry_count;
    output_->patch(header_start_, bytes_of(header_));
    output_->begin(kClosing);
    output_->write(directories);
    output_->write(bytes_of(header_start_));
    if (!output_->flush()) return output_->failure();

    const bool has_items = !record_.pack_list.empty();
    if (const Error error = output_->close(); failed(error)) {
      return set_up_failure(error, has_items ? Reason::file_error : Reason::close_failed);
    }
    return has_items ? check_free_space(record_.packed_file).in(Detail::pack_entry) : Failure{};
  }

  Failure OpenPackedFile() {
    const std::string_view name = record_.packed_file;
    if (record_.prefix_file) {
      if (auto failure = copy_prefix(*record_.prefix_file, name)) return failure;
      begun_ = true;
      if (const Error error = make_writable(name); failed(error)) {
        return {error, Reason::check_failed, Detail::pack_entry};
      }
    }
    auto file = record_.prefix_file ? FileHandle::open(name, machine::open_mode::kReadWrite)
                                    : FileHandle::create(name);
    if (!file) return set_up_failure(file.error(), Reason::file_error);
    begun_ = true;
    const auto end = record_.prefix_file ? file->seek(0, platform::Origin::end) : 0U;
    if (!end) return set_up_failure(end.error(), Reason::file_error);
    output_.emplace(std::move(*file), *end, buffer_.output(), kSetUp);
    return {};
  }

  const PackRecord& record_;
  const PackForm form_;
  const WorkBuffer buffer_ =
      WorkBuffer::AllocWorkBuffer(WorkBuffer::kLargestTriple, WorkBuffer::Mode::triple);
  std::optional<OutputFile> output_;
  Header header_ = new_header(record_);
  Trailer header_start_ = 0;
  bool begun_ = false;  // until then a file of that name is not ours to delete
};

}  // namespace

Failure PackFiles(const PackRecord& record, PackForm form) {
  return with_own_reason(Packer(record, form).run());
}

}  // namespace pack
