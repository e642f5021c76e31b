/*
 * Serves the files, directories and searches of one drive from a folder of the host. LocalDrive
 * passes its requests to the folder through attempt, which hands them to attempt_on_disk with the
 * direction of the transfer. An open file becomes a LocalFile, which keeps position, size, date
 * and time in the OpenFile entry that the caller supplied. A search with more to give waits in
 * searches_, while the program's FindData carries only its handle.
 */
#include "pc/dos/local_drive.h"

#include <algorithm>

#include "folder/clusters.h"

namespace pc::dos {
namespace {

using machine::FindData;
using machine::OpenFile;

constexpr u8 kMostSectorsPerCluster = 64;
// Below 65536, so that counts held to this limit survive the casts to u16 in space().
constexpr u32 kMostClusters = 65524;
constexpr u16 kFinished = 0;  // as a search's handle

// Leaves found.search alone, because the search's handle is kept there. On an error nothing in
// found changes.
Error hand_over(const Result<folder::Entry>& entry, FindData& found) {
  if (!entry) return entry.error();
  found.attributes = entry->attributes;
  found.time = entry->time.time;
  found.date = entry->time.date;
  found.size = entry->size;
  found.name.fill(entry->name);
  return Error::none;
}

class LocalFile : public Stream {
 public:
  LocalFile(Kernel& kernel, u8 drive, folder::File file, OpenFile& entry)
      : Stream(entry), kernel_(kernel), drive_(drive), file_(std::move(file)) {}

  Result<u16> read(FarPtr buffer, u16 count) override {
    return advance(attempt_on_disk(kernel_, drive_, Transfer::reading, [&] {
      return file_.read(entry().position, machine::memory(buffer, count));
    }));
  }

  Result<u16> write(FarPtr buffer, u16 count) override {
    // A write of no bytes sets the file's length to the position: at position 100, a file of 300
    // bytes is cut to 100.
    if (count == 0) return end_here();
    const Result<u16> written = advance(attempt_on_disk(kernel_, drive_, Transfer::writing, [&] {
      return file_.write(entry().position, machine::memory(buffer, count));
    }));
    // By now advance has moved the position to the end of what was written. In a file of 300
    // bytes, 100 bytes written at 250 make the size 350, while 100 written at 0 leave it at 300.
    if (written && *written != 0) changed(std::max<u32>(entry().size, entry().position));
    return written;
  }

  Error seek_from_end(i32 distance) override {
    // The size is read afresh from the file before it is used. The sum wraps at 32 bits, which is
    // how a negative distance works: size 1000 and distance -10 give 990.
    entry().size = file_.size();
    entry().position = entry().size + u32(distance);
    return Error::none;
  }

  Error time_changed() override {
    return attempt_on_disk(kernel_, drive_, Transfer::writing, [&] {
      return file_.set_time({entry().date, entry().time});
    });
  }

 private:
  // Moves the position by what was transferred, not by what was asked for, and leaves it alone
  // after an error.
  Result<u16> advance(const Result<std::size_t>& moved) {
    if (!moved) return moved.error();
    entry().position = entry().position + u32(*moved);
    return u16(*moved);
  }

  Result<u16> end_here() {
    const Error error = attempt_on_disk(kernel_, drive_, Transfer::writing,
                                        [&] { return file_.resize(entry().position); });
    if (failed(error)) return error == Error::disk_full ? Error::access_denied : error;
    changed(entry().position);
    return 0;
  }

  // Also clears the mark that open sets on a new entry, so it must run only once the file has
  // really changed.
  void changed(u32 size) {
    entry().size = size;
    entry().device_info = u16(entry().device_info & ~OpenFile::kNotWritten);
  }

  Kernel& kernel_;
  u8 drive_;
  folder::File file_;
};

}  // namespace

LocalDrive::LocalDrive(Kernel& kernel, u8 drive, const DriveConfig& config)
    : kernel_(kernel),
      drive_(drive),
      has_medium_(config.kind != DriveConfig::Kind::empty_diskette),
      folder_(config.folder, kernel.charset, config.size) {}

template <class Attempt>
auto LocalDrive::attempt(Transfer transfer, const Attempt& action) -> decltype(action()) {
  // The test for a medium sits inside the action, so that attempt_on_disk receives not_ready just
  // as it receives an error from the folder. The return type is spelled out because the two
  // returns differ in type; it must be one that an Error converts to.
  return attempt_on_disk(kernel_, drive_, transfer, [&]() -> decltype(action()) {
    if (!has_medium_) return Error::not_ready;
    return action();
  });
}

Result<std::unique_ptr<Stream>> LocalDrive::open(const Path& path, OpenRequest& request,
                                                 OpenFile& entry) {
  Result<folder::File> file = attempt(Transfer::reading, [&] {
    return folder_.open(path.rest, u8(request.mode), request.action, request.attributes);
  });
  if (!file) return file.error();
  request.outcome = file->outcome();

  const folder::Status& status = file->opened();
  entry.attributes = status.attributes;
  entry.device_info = u16(drive_ | OpenFile::kNotWritten);
  entry.time = status.time.time;
  entry.date = status.time.date;
  entry.size = status.size;
  entry.name = folder::directory_form(path.name);
  // The move comes last, since status may refer into *file.
  return {std::make_unique<LocalFile>(kernel_, drive_, std::move(*file), entry)};
}

Result<u16> LocalDrive::attributes(const Path& path) {
  const auto status = attempt(Transfer::reading, [&] { return folder_.status(path.rest); });
  if (!status) return status.error();
  return status->attributes;
}

Error LocalDrive::set_attributes(const Path& path, u16 attributes) {
  return attempt(Transfer::writing,
                 [&] { return folder_.set_attributes(path.rest, u8(attributes)); });
}

Error LocalDrive::remove(const Path& path) {
  return attempt(Transfer::writing, [&] { return folder_.remove(path.rest); });
}

Error LocalDrive::rename(const Path& from, const Path& to) {
  return attempt(Transfer::writing, [&] { return folder_.rename(from.rest, to.rest); });
}

Error LocalDrive::make_directory(const Path& path) {
  return attempt(Transfer::writing, [&] { return folder_.make_directory(path.rest); });
}

Error LocalDrive::remove_directory(const Path& path) {
  return attempt(Transfer::writing, [&] { return folder_.remove_directory(path.rest); });
}

Error LocalDrive::enter_directory(const Path& path) {
  return attempt(Transfer::reading, [&] { return folder_.check_directory(path.rest); });
}

Error LocalDrive::find_first(const Path& pattern, FindData& found) {
  Result<folder::Search> search = attempt(
      Transfer::reading, [&] { return folder_.search(pattern.rest, found.search.attributes); });
  if (!search) return search.error();
  const Error error = hand_over(attempt(Transfer::reading, [&] { return search->next(); }), found);
  // A search is kept only if it found something and has more to give. Otherwise the handle stays
  // at the 0 that the caller put there, which marks a finished search.
  if (!failed(error) && !search->finished())
    found.search.handle = searches_.add(std::move(*search));
  return error;
}

Error LocalDrive::find_next(FindData& found) {
  const u16 handle = found.search.handle;
  const auto entry = attempt(Transfer::reading, [&] { return searches_.next(handle); });
  // Handles go round, and this one may be another search's when the program asks again.
  if (entry && !searches_.under_way(handle)) found.search.handle = kFinished;
  return hand_over(entry, found);
}

Result<DiskSpace> LocalDrive::space() {
  // Names a Result as its type, so that attempt can return not_ready through it.
  const auto space =
      attempt(Transfer::reading, [&]() -> Result<folder::Space> { return folder_.space(); });
  if (!space) return space.error();
  const folder::Clusters clusters = in_clusters(*space, kMostClusters, kMostSectorsPerCluster);
  return DiskSpace{clusters.sectors, folder::kSectorSize, u16(clusters.free), u16(clusters.total)};
}

}  // namespace pc::dos
