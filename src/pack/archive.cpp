#include "pack/archive.h"

#include <algorithm>

#include "pack/safe_name.h"
#include "platform/calls/gate.h"

namespace pack {
namespace {

constexpr u32 kLargestArea = 0xFFFF;

machine::Bytes bytes_in(std::string& text) { return std::as_writable_bytes(std::span(text)); }

// Makes a name of the bytes that were read for it. DOS takes both kinds of slash; we use one.
Failure settle(std::string& name, std::size_t longest) {
  const std::size_t end = name.find('\0');
  if (end == std::string::npos && name.size() <= longest) return kDamaged;
  name.resize(std::min(end, name.size()));
  if (!is_safe_name(name)) return kDamaged;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name.size() > longest ? kBadName : Failure{};
}

// A larger buffer would take two DOS calls to fill, and on a server each is a round trip.
u32 input_size(WorkBuffer::Mode mode) {
  return mode == WorkBuffer::Mode::triple ? WorkBuffer::kLargestTriple : platform::kTransferSize;
}

Reason reason_for_look_up(Error error) {
  if (error == Error::path_not_found) return Reason::path_not_found;
  return is_absent(error) ? Reason::not_found : Reason::file_error;
}

}  // namespace

Archive::Archive(WorkBuffer::Mode mode)
    : buffer_(WorkBuffer::AllocWorkBuffer(input_size(mode), mode)) {}

Failure Archive::ReadArchiveDirectory(std::string_view name) {
  auto found = find_file(name);
  if (!found) return {found.error(), reason_for_look_up(found.error())};
  status_ = std::move(*found);
  if (!buffer_) return {Error::none, Reason::no_memory};

  using namespace machine::open_mode;
  auto handle = platform::FileHandle::open(name, kRead | kDenyNone);
  if (!handle) return {handle.error(), Reason::file_error};
  file_ = InputFile(std::move(*handle), status_.size);
  return read_header();
}

Failure Archive::close() { return unless_done(file_.close(), Reason::close_failed); }

// A read came short: DOS failed, or else the file ends where it must not.
Failure Archive::unreadable() const {
  return failed(error()) ? Failure{error(), Reason::file_error} : kDamaged;
}

Failure Archive::read_header() {
  if (file_.size() < sizeof(Trailer)) return kDamaged;
  const u64 trailer_start = file_.size() - sizeof(Trailer);
  Trailer header_start = 0;
  entries_.seek(trailer_start);
  if (!entries_.read(bytes_of(header_start))) return unreadable();
  entries_.seek(header_start);
  if (!entries_.read(bytes_of(header_))) return unreadable();

  const bool older = header_.magic == Header::kOlderMagic;
  if (!older && header_.magic != Header::kMagic) return kDamaged;
  if (header_.parameter_table_length != header_.parameter_table_length_again) return kDamaged;

  areas_start_ = entries_.position();
  const u64 target_start = areas_start_ + header_.parameter_table_length + header_.pack_list_length;
  const u64 header_end = u64{header_start} + header_.length;
  const u32 directories = header_.directories_length;
  if (target_start + header_.default_target_length + directories > trailer_start) return kDamaged;
  // A wrong length of the header shows when the entries are read.
  directories_start_ = older ? header_end : trailer_start - directories;
  entries_start_ = older ? header_end + directories : header_end;
  entries_end_ = older ? trailer_start : directories_start_;

  if (header_.default_target_length != 0) {
    std::string target;
    if (auto failure = read_area(target_start, header_.default_target_length, target)) {
      return failure;
    }
    default_target_ = target.substr(0, target.find('\0'));
  }
  rewind();
  return {};
}

Failure Archive::read_area(u64 position, u32 length, std::string& area) {
  if (length > kLargestArea) return {Error::none, Reason::no_memory};
  area.resize(length);
  entries_.seek(position);
  const bool whole = entries_.read(bytes_in(area));
  rewind();
  return whole ? Failure{} : unreadable();
}

Failure Archive::read_areas(std::string& parameter_table, std::string& pack_list) {
  const u32 table_length = header_.parameter_table_length;
  if (auto failure = read_area(areas_start_, table_length, parameter_table)) return failure;
  return read_area(areas_start_ + table_length, header_.pack_list_length, pack_list);
}

Failure Archive::read_record(EntryRecord& record) {
  if (!entries_.read(bytes_of(record))) return {error(), Reason::record_unreadable};
  if (record.magic != EntryRecord::kMagic) return kDamaged;
  return record.is_directory() || record.record_length >= sizeof record ? Failure{} : kDamaged;
}

Failure Archive::read_name(const EntryRecord& record, std::string& name) {
  name.clear();
  if (record.is_directory()) return {};
  name.resize(record.record_length - sizeof record);
  if (!entries_.read(bytes_in(name))) return {error(), Reason::cut_short};
  ++names_read_;
  return settle(name, kLongestName);
}

void Archive::skip_name(const EntryRecord& record) {
  if (record.is_directory()) return;
  entries_.skip(record.record_length - sizeof record);
  ++names_read_;
}

void Archive::skip_data(const EntryRecord& record) {
  if (record.is_directory()) entries_.skip(record.packed_length_a);
  if (!record.is_file()) return;
  entries_.skip(record.flags & entry_flag::kCompressed
                    ? u64{record.packed_length_b} + record.packed_length_a
                    : u64{record.length_b} + record.length_a);
}

Failure Archive::ReadDirectoryName(u32 offset, std::string& path) {
  if (offset >= header_.directories_length) return kDamaged;
  path.resize(std::min<std::size_t>(header_.directories_length - offset, kLongestDirectory + 1));
  directories_.seek(directories_start_ + offset);
  if (!directories_.read(bytes_in(path))) return unreadable();
  return settle(path, kLongestDirectory);
}

Failure Archive::for_each_directory(const std::function<Failure(const std::string&)>& act) {
  std::string path;
  for (u32 offset = 0; offset < header_.directories_length; offset += u32(path.size()) + 1) {
    if (auto failure = ReadDirectoryName(offset, path)) return failure;
    if (auto failure = act(path)) return failure;
  }
  return {};
}

Failure Archive::read_path(const EntryRecord& record, std::string& path) {
  std::string name;
  if (auto failure = ReadDirectoryName(record.directory, path)) return failure;
  if (auto failure = read_name(record, name)) return failure;
  path += name;
  // Two halves that are harmless alone may still meet in "..".
  return is_safe_name(path) ? Failure{} : kDamaged;
}

}  // namespace pack
