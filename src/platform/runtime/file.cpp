/*
 * Reads and writes a file through one buffer, which at any moment serves either reading ahead or
 * delayed writing. The state is in Stream: `position` is the caller's place, `dos_position` the
 * place of DOS's own pointer, and point_at() seeks only when the two differ. Reading after a write
 * flushes first, and writing after a read drops what was read ahead. note() keeps the first error,
 * and while one is set no transfer starts.
 */
#include "platform/runtime/file.h"

#include <vector>

#include "platform/runtime/text.h"

namespace platform {
namespace {

constexpr char kEndOfText = 0x1A;

Result<FileHandle> open_handle(std::string_view path, File::Mode mode) {
  if (mode == File::Mode::create) return FileHandle::create(path);
  auto handle = FileHandle::open(
      path, mode == File::Mode::read ? machine::open_mode::kRead : machine::open_mode::kReadWrite);
  // Creating would empty a file that exists, so append tries to open it first and creates only
  // after this one error.
  if (mode == File::Mode::append && handle.error() == Error::file_not_found) {
    return FileHandle::create(path);
  }
  return handle;
}

}  // namespace

// The buffer holds one window of the file: either bytes that were read, or bytes that end at the
// position and have yet to be written.
struct File::Stream {
  // Holds bare addresses, so a Stream is never copied. Moving a File moves only its pointer and
  // leaves the Stream where it is.
  static inline std::vector<Stream*> all;

  FileHandle handle;
  std::vector<std::byte> buffer;
  u32 window_start = 0;
  std::size_t window_size = 0;
  bool unwritten = false;
  u32 position = 0;
  u32 dos_position = 0;
  bool at_end = false;
  Error error = Error::none;

  // A size of 0 becomes 1, since a read into an empty buffer would look like the end of the file.
  Stream(FileHandle opened, std::size_t size)
      : handle(std::move(opened)), buffer(std::max<std::size_t>(size, 1)) {
    all.push_back(this);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  // An error of this last flush reaches nobody; whoever needs it calls close() before.
  ~Stream() {
    close();
    std::erase(all, this);
  }

  // Keeps the first error, and answers whether there has been none.
  bool note(Error outcome) {
    if (!failed(error)) error = outcome;
    return !failed(error);
  }

  bool point_at(u32 place) {
    if (failed(error)) return false;
    if (place != dos_position && !note(handle.seek(i32(place)).error())) return false;
    dos_position = place;
    return true;
  }

  std::size_t read_through(machine::Bytes into) {
    if (!point_at(position)) return 0;
    const auto count = handle.read(into);
    dos_position = count ? dos_position + u32(*count) : kLost;
    // No bytes and no error is how DOS reports the end.
    if (note(count.error()) && *count == 0) at_end = true;
    return count.value_or(0);
  }

  // The place is a parameter because a flush writes at the start of the window, when `position` is
  // already past its end.
  bool write_through(u32 place, machine::ConstBytes data) {
    if (!point_at(place)) return false;
    const bool written = note(handle.write(data));
    dos_position = written ? dos_position + u32(data.size()) : kLost;
    return written;
  }

  bool flush() {
    // Flag and size are reset before the write, so bytes that fail are not tried again; the kept
    // error tells of them.
    if (!std::exchange(unwritten, false)) return !failed(error);
    return write_through(window_start, std::span(buffer).first(std::exchange(window_size, 0)));
  }

  // What has been read ahead of the position.
  machine::ConstBytes buffered() const {
    // The first test keeps the unsigned subtraction from wrapping after a seek to before the
    // window. With 100 bytes from 4096 on, position 4100 leaves 96.
    if (position < window_start || position - window_start >= window_size) return {};
    return std::span(buffer).first(window_size).subspan(position - window_start);
  }

  // The same, after reading more when there is none. Empty at the end and after an error.
  machine::ConstBytes read_ahead() {
    if (!flush()) return {};
    if (buffered().empty()) {
      window_start = position;
      window_size = read_through(buffer);
    }
    return buffered();
  }

  // May be called again: with nothing unwritten and no handle left, it only answers the kept
  // error. So the destructor can follow close_all().
  Error close() {
    flush();
    window_size = 0;
    note(handle.close());
    return error;
  }

  // After a failed transfer nobody knows where DOS's pointer stands.
  static constexpr u32 kLost = 0xFFFFFFFF;
};

Result<File> File::open(std::string_view path, Mode mode, std::size_t buffer_size) {
  auto handle = open_handle(path, mode);
  if (!handle) return handle.error();
  File file(std::move(*handle), buffer_size);
  if (mode == Mode::append) {
    const auto size = file.size();
    if (!size) return size.error();
    // size() has left DOS's pointer at the end too, so the first write needs no seek.
    file.stream_->position = *size;
  }
  return file;
}

File::File(FileHandle handle, std::size_t buffer_size)
    : stream_(std::make_unique<Stream>(std::move(handle), buffer_size)) {}
// Defaulted here and not in the header, where Stream is incomplete and unique_ptr could not delete
// it.
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

std::size_t File::read(machine::Bytes buffer) {
  Stream& s = *stream_;
  machine::Bytes rest = buffer;
  while (!rest.empty() && s.flush()) {
    std::size_t count = 0;
    // A request at least as large as the buffer goes straight to the caller's memory, once the
    // window is used up. Smaller ones fill the window first.
    if (s.buffered().empty() && rest.size() >= s.buffer.size()) {
      count = s.read_through(rest);
    } else {
      const machine::ConstBytes ahead = s.read_ahead();
      count = std::min(ahead.size(), rest.size());
      std::copy_n(ahead.begin(), count, rest.begin());
    }
    if (count == 0) break;
    s.position += u32(count);
    rest = rest.subspan(count);
  }
  return buffer.size() - rest.size();
}

std::optional<std::string> File::read_line(std::size_t limit) {
  Stream& s = *stream_;
  const auto peek = [&] {
    const machine::ConstBytes ahead = s.read_ahead();
    return ahead.empty() ? kEndOfText : char(ahead.front());
  };
  std::string line;
  while (line.size() < limit && !line.ends_with('\n')) {
    const char byte = peek();
    if (byte == kEndOfText) {
      // A Ctrl+Z byte comes here like the real end. It is not consumed, so the next call stops at
      // it again.
      s.at_end = !failed(s.error);
      break;
    }
    ++s.position;
    // The CR goes only when a '\n' follows. Looking ahead may load the next window, so a pair
    // split between two windows is still recognised.
    if (byte != '\r' || peek() != '\n') line += byte;
  }
  if (line.empty() || failed(s.error)) return std::nullopt;
  return line;
}

bool File::write(machine::ConstBytes data) {
  Stream& s = *stream_;
  if (failed(s.error)) return false;
  // The window holds bytes that were read; the buffer now starts to collect writes.
  if (!s.unwritten) s.window_size = 0;
  // With 4000 of 4096 bytes waiting, 200 more force a flush and then start a new window. Data
  // larger than the buffer also comes through here, so older bytes reach the file before it.
  if (s.window_size + data.size() > s.buffer.size() && !s.flush()) return false;
  if (data.size() > s.buffer.size()) {
    if (!s.write_through(s.position, data)) return false;
  } else if (!data.empty()) {
    if (!std::exchange(s.unwritten, true)) s.window_start = s.position;
    std::copy(data.begin(), data.end(), &s.buffer[s.window_size]);
    s.window_size += data.size();
  }
  s.position += u32(data.size());
  return true;
}

bool File::write_text(std::string_view text) { return write(with_dos_line_ends(text)); }

bool File::seek(u32 position) {
  Stream& s = *stream_;
  if (!s.flush()) return false;
  s.position = position;
  s.at_end = false;
  // Outside the window DOS's pointer is moved at once, so that a failing seek shows here and not
  // at the next read.
  return !s.buffered().empty() || s.point_at(position);
}

u32 File::tell() const { return stream_->position; }

Result<u32> File::size() {
  Stream& s = *stream_;
  // Bytes still in the buffer may lengthen the file, so they go out before the end is measured.
  if (!s.flush()) return s.error;
  const auto end = s.handle.seek(0, Origin::end);
  if (s.note(end.error())) s.dos_position = *end;
  return end;
}

bool File::truncate() {
  Stream& s = *stream_;
  if (!s.flush() || !s.point_at(s.position)) return false;
  // What was read ahead may lie beyond the new end.
  s.window_size = 0;
  return s.note(s.handle.truncate());
}

bool File::flush() { return stream_->flush(); }
Error File::close() { return stream_->close(); }
bool File::at_end() const { return stream_->at_end; }
Error File::error() const { return stream_->error; }
void File::clear_error() { stream_->error = Error::none; }
Handle File::handle() const { return stream_->handle.get(); }

void File::close_all() {
  // The streams stay on the list until they are destroyed, so the loop does not change what it
  // walks through.
  for (Stream* stream : Stream::all) stream->close();
}

}  // namespace platform
