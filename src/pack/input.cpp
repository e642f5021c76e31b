#include "pack/input.h"

#include <algorithm>

namespace pack {

using machine::ConstBytes;
using machine::Error;

ConstBytes InputFile::read_at(u64 position, machine::Bytes buffer) {
  if (failed(error_) || position >= size_) return {};
  if (position != pointer_) error_ = handle_.seek(i32(position)).error();
  if (failed(error_)) return {};

  const auto count = handle_.read(buffer.first(std::min<u64>(buffer.size(), size_ - position)));
  // Bytes that the directory promised and DOS does not deliver are no sign of a damaged file.
  if (count.value_or(0) == 0) {
    error_ = count ? Error::read_fault : count.error();
    return {};
  }
  pointer_ = position + *count;
  return buffer.first(*count);
}

ConstBytes Window::next(u64 limit) {
  if (limit == 0) return {};
  if (position_ < held_from_ || position_ >= held_from_ + held_.size()) {
    held_ = file_->read_at(position_, buffer_);
    held_from_ = position_;
  }
  const ConstBytes ahead = held_.subspan(position_ - held_from_);
  const ConstBytes piece = ahead.first(std::min<u64>(ahead.size(), limit));
  position_ += piece.size();
  return piece;
}

bool Window::read(machine::Bytes bytes) {
  while (!bytes.empty()) {
    const ConstBytes piece = next(bytes.size());
    if (piece.empty()) return false;
    std::copy(piece.begin(), piece.end(), bytes.begin());
    bytes = bytes.subspan(piece.size());
  }
  return true;
}

}  // namespace pack
