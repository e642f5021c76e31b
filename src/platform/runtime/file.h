// A buffered file. It closes itself, and DosExit closes it too.
//
// The first DOS error sticks: every later read and write fails until clear_error(), and close()
// answers it. So a caller may write many pieces and ask once. A write that the disk takes only in
// part is disk_full. Reading, writing and seeking may be mixed freely.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/file_handle.h"

namespace platform {

class File {
 public:
  enum class Mode {
    read,    // the file must exist
    update,  // likewise; for reading and writing
    create,  // made or emptied; for reading and writing
    append,  // made when missing; for reading and writing, starting at its end
  };
  // On a server's drive every DOS call is a round trip, so choose a larger one for bulk.
  static constexpr std::size_t kDefaultBufferSize = 4096;

  static Result<File> open(std::string_view path, Mode mode = Mode::read,
                           std::size_t buffer_size = kDefaultBufferSize);
  // For a file that was opened in some other way, and whose pointer is at its start.
  explicit File(FileHandle handle, std::size_t buffer_size = kDefaultBufferSize);
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  // The number of bytes read: fewer than asked at the file's end or after an error.
  std::size_t read(machine::Bytes buffer);
  bool read_exactly(machine::Bytes buffer) { return read(buffer) == buffer.size(); }
  // Reads as text: the next line with its '\n', of which a CR before it is dropped, or the next
  // `limit` bytes of a longer one. Ctrl+Z ends the text. Nothing at the end or after an error.
  std::optional<std::string> read_line(std::size_t limit = 0xFFFF);

  bool write(machine::ConstBytes data);
  bool write(std::string_view bytes) { return write(machine::as_bytes(bytes)); }
  // Writes as text: each '\n' becomes CR LF.
  bool write_text(std::string_view text);

  // A position within what is buffered for reading costs no DOS call.
  bool seek(u32 position);
  u32 tell() const;
  Result<u32> size();
  // Makes the file end at the position.
  bool truncate();
  bool flush();
  Error close();

  // Whether a read has met the file's end since the last seek.
  bool at_end() const;
  Error error() const;
  void clear_error();
  // For the calls that take a handle, such as DosIntSetFileTime. Flush first.
  Handle handle() const;

  static void close_all();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

}  // namespace platform
