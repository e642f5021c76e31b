#include "pack/output.h"

#include <algorithm>
#include <limits>

namespace pack {

using machine::ConstBytes;
using machine::Error;

bool OutputFile::write(ConstBytes bytes) {
  const bool too_large = bytes.size() > std::numeric_limits<u32>::max() - position();
  if (too_large && !failed(error_)) error_ = Error::disk_full;
  while (!bytes.empty() && (fill_ < buffer_.size() || flush())) {
    const std::size_t size = std::min(bytes.size(), buffer_.size() - fill_);
    std::copy_n(bytes.data(), size, buffer_.data() + fill_);
    fill_ += size;
    bytes = bytes.subspan(size);
  }
  return !failed(error_);
}

void OutputFile::keep_together(u64 size) {
  if (size > buffer_.size() - fill_ && size <= buffer_.size()) flush();
}

void OutputFile::patch(u32 position, ConstBytes bytes) {
  if (failed(error_)) return;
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
}

bool OutputFile::flush() {
  write_at(buffered_from_, buffer_.first(fill_));
  buffered_from_ += u32(fill_), fill_ = 0;
  return !failed(error_);
}

void OutputFile::write_at(u32 position, ConstBytes bytes) {
  if (failed(error_) || bytes.empty()) return;
  if (position != pointer_) error_ = handle_.seek(i32(position)).error();
  if (!failed(error_)) error_ = handle_.write(bytes);
  pointer_ = position + u32(bytes.size());
}

}  // namespace pack
