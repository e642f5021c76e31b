/*
 * Carries out DOS reads, writes and changes of size on an open host file. The claim decides
 * whether reading or writing is permitted, and a quota, where there is one, limits growth. Each
 * successful change ends in note_change(), which sets the archive attribute and restores a time
 * that was set explicitly.
 */
#include "folder/file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "folder/metadata.h"
#include "folder/quota.h"
#include "folder/sharing.h"

namespace folder {
namespace {

using machine::attribute::kArchive;

constexpr u64 kLargestFile = std::numeric_limits<u32>::max();

// Reads errno, so it must be asked before another call can change it.
bool out_of_space() { return errno == ENOSPC || errno == EDQUOT || errno == EFBIG; }

u64 length_of(const Descriptor& file) {
  struct stat host {};
  return fstat(file.get(), &host) == 0 ? host.st_size : 0;
}

}  // namespace

Status File::status() const {
  struct stat host {};
  fstat(descriptor_.get(), &host);
  return status_of(descriptor_.get(), host);
}

// A host file of 5 GB is reported as 4294967295 bytes.
u32 File::size() const { return u32(std::min(length_of(descriptor_), kLargestFile)); }

Error File::take_status() {
  struct stat host {};
  if (fstat(descriptor_.get(), &host) != 0) return host_error();
  opened_ = status_of(descriptor_.get(), host);
  return Error::none;
}

Result<std::size_t> File::read(u32 position, machine::Bytes buffer) {
  if (!claim_->reads) return Error::access_denied;
  const ssize_t count = pread(descriptor_.get(), buffer.data(), buffer.size(), position);
  if (count < 0) return host_error(Error::read_fault);
  return std::size_t(count);
}

Result<std::size_t> File::write(u32 position, machine::ConstBytes data) {
  if (!claim_->writes) return Error::access_denied;
  if (data.empty()) return 0;
  // Summed in 64 bits, so a write near the limit is cut short and does not wrap to the start.
  u64 end = std::min(u64{position} + data.size(), kLargestFile);
  if (quota_ != nullptr) {
    const u64 length = length_of(descriptor_);
    // Only growth uses the quota, and less may be granted than is asked. With a length of 100, 30
    // bytes at position 90 need 20 more; if 5 are granted, the end is 105 and 15 bytes are
    // written.
    const u64 granted = end > length ? quota_->take(end - length) : 0;
    end = std::min(end, length + granted);
  }
  if (end <= position) return 0;

  const ssize_t count = pwrite(descriptor_.get(), data.data(), end - position, position);
  // A full disk is answered as a count of 0, not as an error, just as when the quota leaves
  // nothing to write.
  if (count < 0 && out_of_space()) return 0;
  if (count < 0) return host_error(Error::write_fault);
  if (const Error error = note_change(); failed(error)) return error;
  return std::size_t(count);
}

Error File::resize(u32 size) {
  if (!claim_->writes) return Error::access_denied;
  const u64 length = length_of(descriptor_);
  // Unlike a write, growth here is all or nothing.
  if (quota_ != nullptr && size > length && quota_->take(size - length) < size - length) {
    return Error::disk_full;
  }
  if (ftruncate(descriptor_.get(), size) != 0) {
    return out_of_space() ? Error::disk_full : host_error(Error::write_fault);
  }
  // Space is returned only once the file has really been cut.
  if (quota_ != nullptr && size < length) quota_->give_back(length - size);
  return note_change();
}

Error File::set_time(machine::FileTime time) {
  const Error error = store_time(descriptor_.get(), time);
  // Kept so that note_change() can set it again after later writes.
  if (!failed(error)) time_ = time;
  return error;
}

Error File::keep_attributes(u8 attributes, u8 present) {
  attributes &= machine::attribute::kAnyFile;
  if (attributes == present) return Error::none;
  const Error error = store_attributes(descriptor_.get(), attributes);
  if (!failed(error)) attributes_ = attributes;
  return error;
}

Error File::note_change() {
  // Once the remembered attributes include the archive bit, further writes skip reading and
  // storing them.
  if (!(attributes_ & kArchive)) {
    const u8 present = status().attributes;
    if (const Error error = keep_attributes(present | kArchive, present); failed(error)) {
      return error;
    }
  }
  // Writing has moved the host's time, so a time set by the caller is stored again after each
  // change.
  return time_ ? store_time(descriptor_.get(), *time_) : Error::none;
}

}  // namespace folder
