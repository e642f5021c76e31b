// The one reader of packed files, in both layouts.
//
// It believes nothing that it reads: what it allocates is bounded, and every call moves on or
// fails. Failures come without a detail. Where a read comes short, the system error tells a
// failed DOS call from the file's end, which has none. Names and directory paths come with
// backslashes only, and have passed is_safe_name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pack/format.h"
#include "pack/input.h"
#include "pack/shared.h"
#include "pack/work_buffer.h"

namespace pack {

class Archive {
 public:
  // A name, or a directory path, that is longer than this is Reason::bad_name. Whether a shorter
  // one will do for DOS is for the caller to say.
  static constexpr std::size_t kLongestName = 269;
  static constexpr std::size_t kLongestDirectory = 268;

  // Mode::triple is for whoever will unpack streams.
  explicit Archive(WorkBuffer::Mode mode = WorkBuffer::Mode::plain);
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Opens the file, reads the header and stands before the first entry. not_found, path_not_found,
  // file_error, no_memory, or damaged for anything that is not a packed file.
  Failure ReadArchiveDirectory(std::string_view name);
  Failure close();

  const Header& header() const { return header_; }
  const platform::Entry& status() const { return status_; }
  // Up to its NUL; nothing when the header has none.
  const std::optional<std::string>& default_target() const { return default_target_; }
  // The header's other two areas; no_memory for one that a segment could not hold.
  Failure read_areas(std::string& parameter_table, std::string& pack_list);

  // The entries, in their order: a record, then its name, then its data.
  void rewind() { entries_.seek(entries_start_), names_read_ = 0; }
  u32 names_read() const { return names_read_; }
  bool names_remain() const { return names_read_ < header_.entry_count; }
  bool bytes_remain() const { return entries_.position() < entries_end_; }
  // Whether the directories follow the header at once, in the layout that has the entries between.
  bool is_hollow() const {
    return header_.magic == Header::kMagic && entries_start_ == entries_end_;
  }
  // record_unreadable, or damaged.
  Failure read_record(EntryRecord& record);
  // Empty for a directory entry. cut_short, bad_name, or damaged, which an unsafe one is too.
  Failure read_name(const EntryRecord& record, std::string& name);
  // The name with its directory in front. The failures of read_name and of ReadDirectoryName.
  Failure read_path(const EntryRecord& record, std::string& path);
  void skip_name(const EntryRecord& record);
  void skip_data(const EntryRecord& record);
  // For reading the data instead, and a block to unpack it into.
  Window& data() { return entries_; }
  machine::Bytes output_block() const { return buffer_.output(); }
  Error error() const { return file_.error(); }

  // The path at an offset among the directories. file_error, bad_name, or damaged.
  Failure ReadDirectoryName(u32 offset, std::string& path);
  // Ends at the first failure, its own or that of `act`.
  Failure for_each_directory(const std::function<Failure(const std::string&)>& act);

 private:
  Failure read_header();
  Failure read_area(u64 position, u32 length, std::string& area);
  Failure unreadable() const;

  WorkBuffer buffer_;
  std::array<std::byte, 4096> directories_buffer_;
  InputFile file_;
  Window entries_{file_, buffer_.input()};
  Window directories_{file_, directories_buffer_};

  platform::Entry status_;
  Header header_{};
  std::optional<std::string> default_target_;
  u64 areas_start_ = 0;
  u64 entries_start_ = 0;
  u64 entries_end_ = 0;
  u64 directories_start_ = 0;
  u32 names_read_ = 0;
};

}  // namespace pack
