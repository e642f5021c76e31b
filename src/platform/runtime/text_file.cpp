#include "platform/runtime/text_file.h"

namespace platform {
namespace {

constexpr char kEndOfText = 0x1A;
constexpr std::size_t kBufferSize = 4096;

}  // namespace

Result<TextFile> TextFile::open(std::string_view path) {
  Result<FileHandle> handle = FileHandle::open(path);
  if (!handle) return handle.error();
  return TextFile(std::move(*handle));
}

char TextFile::peek() {
  if (next_ == buffer_.size() && !failed(error_)) {
    buffer_.resize(kBufferSize);
    const Result<std::size_t> count = handle_.read(std::as_writable_bytes(std::span(buffer_)));
    buffer_.resize(count.value_or(0));
    next_ = 0;
    error_ = count.error();
  }
  return next_ < buffer_.size() ? buffer_[next_] : kEndOfText;
}

std::optional<std::string> TextFile::read_line(std::size_t limit) {
  std::string line;
  while (line.size() < limit && !line.ends_with('\n')) {
    const char byte = peek();
    if (byte == kEndOfText) break;
    ++next_;
    if (byte != '\r' || peek() != '\n') line += byte;
  }
  if (line.empty() || failed(error_)) return std::nullopt;
  return line;
}

}  // namespace platform
