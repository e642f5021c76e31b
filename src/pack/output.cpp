#include "pack/output.h"

#include <algorithm>
#include <limits>

namespace pack {

using machine::ConstBytes;
using machine::Error;

void OutputFile::begin(Part part) {
  if (parts_.back().position == position()) parts_.pop_back();
  parts_.push_back({position(), part});
}

bool OutputFile::write(ConstBytes bytes) {
  if (bytes.size() > std::numeric_limits<u32>::max() - position())
    fail(Error::disk_full, position());
  while (!bytes.empty() && (fill_ < buffer_.size() || flush())) {
    const std::size_t size = std::min(bytes.size(), buffer_.size() - fill_);
    std::copy_n(bytes.data(), size, buffer_.data() + fill_);
    fill_ += size;
    bytes = bytes.subspan(size);
  }
  return !failure_;
}

void OutputFile::keep_together(u64 size) {
  if (size > buffer_.size() - fill_ && size <= buffer_.size()) flush();
}

void OutputFile::patch(u32 position, ConstBytes bytes) {
  if (failure_) return;
  if (position >= buffered_from_) {
    std::copy(bytes.begin(), bytes.end(), buffer_.data() + (position - buffered_from_));
    return;
  }
  if (position + bytes.size() > buffered_from_) flush();
  write_at(position, bytes);
}

void OutputFile::rewind(u32 position) {
  buffered_from_ = std::min(buffered_from_, position);
  fill_ = position - buffered_from_;
  std::erase_if(parts_, [&](const Start& start) { return start.position > position; });
}

bool OutputFile::flush() {
  const u32 end = position();
  for (u32 from = buffered_from_; from < end;) {
    const u32 to = std::min(end, end_of_part(from));
    write_at(from, buffer_.subspan(from - buffered_from_, to - from));
    from = to;
  }
  buffered_from_ = end, fill_ = 0;
  return !failure_;
}

void OutputFile::write_at(u32 position, ConstBytes bytes) {
  if (failure_ || bytes.empty()) return;
  if (position != pointer_) {
    const auto moved = handle_.seek(i32(position));
    if (!moved) {
      fail(moved.error(), position, true);
      return;
    }
  }
  std::size_t written = 0;
  Error error = platform::DosWrite(handle_.get(), bytes, written);
  if (!failed(error) && written < bytes.size()) error = Error::disk_full;
  pointer_ = position + u32(written);
  if (failed(error)) fail(error, pointer_);
}

void OutputFile::fail(Error error, u32 position, bool seeking) {
  if (failure_) return;
  const Part& part = part_at(position);
  failure_ = {error, seeking ? Reason::file_error : part.reason, part.detail};
}

const Part& OutputFile::part_at(u32 position) const {
  const auto after = std::ranges::upper_bound(parts_, position, {}, &Start::position);
  return after == parts_.begin() ? after->part : std::prev(after)->part;
}

u32 OutputFile::end_of_part(u32 position) const {
  const auto after = std::ranges::upper_bound(parts_, position, {}, &Start::position);
  return after == parts_.end() ? std::numeric_limits<u32>::max() : after->position;
}

}  // namespace pack
