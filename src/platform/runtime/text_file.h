// A text file that is read line by line. It closes itself.
//
//   while (const auto line = file->read_line(kLongestLine)) ...
//   if (failed(file->error())) return file->error();
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/file_handle.h"

namespace platform {

class TextFile {
 public:
  static Result<TextFile> open(std::string_view path);

  // The next line with its '\n', of which a CR before it is dropped, or the next `limit` bytes of a
  // longer one. Ctrl+Z ends the text. Nothing at the end, and nothing from the first error on.
  std::optional<std::string> read_line(std::size_t limit = std::string::npos);

  // What tells a failed read from the end.
  Error error() const { return error_; }

  void close() { handle_.close(); }

 private:
  explicit TextFile(FileHandle handle) : handle_(std::move(handle)) {}

  // The next byte, which stays unread. At the file's end and after an error it is Ctrl+Z.
  char peek();

  FileHandle handle_;
  std::string buffer_;
  std::size_t next_ = 0;
  Error error_ = Error::none;
};

}  // namespace platform
