#include "platform/report/message_file.h"

#include "dbcs/text.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using dbcs::npos;

constexpr std::string_view kEndOfEntries = "$$$$$$$$";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kTypeLetter = 7;  // its place in the prefix, and the length of a key
constexpr std::size_t kChunkSize = 8192;
constexpr std::size_t kLineWidth = 79;

std::string key_of(unsigned number) { return std::string(kProduct) + decimal(number, 4); }

// The first whole prefix at or after `from` that begins with `start`.
std::size_t find_prefix(std::string_view text, std::string_view start, std::size_t from = 0) {
  for (; (from = dbcs::find(text, start, from)) != npos; ++from) {
    if (text.size() - from < kMessagePrefixSize) break;
    if (text[from + kMessagePrefixSize - 1] == ':') return from;
  }
  return npos;
}

// Appends up to `size` bytes of the file, and answers whether there were any.
Result<bool> read_more(const FileHandle& file, std::string& text, std::size_t size) {
  const std::size_t had = text.size();
  text.resize(had + size);
  const Result<std::size_t> read = file.read(std::as_writable_bytes(std::span(text)).subspan(had));
  if (!read) return read.error();
  text.resize(had + *read);
  return *read != 0;
}

// The file from the start of the message's text on, `size` bytes of it at the most.
Result<std::string> read_from_entry(const FileHandle& file, Message message, std::size_t size) {
  const std::string key = key_of(u16(message));
  std::string text;
  std::size_t start = npos;
  while (start == npos) {
    // The end of a chunk may have cut a prefix in two.
    text.erase(0, text.size() - std::min(text.size(), kMessagePrefixSize));
    const Result<bool> more = read_more(file, text, kChunkSize);
    if (!more) return more.error();
    if (!*more) return Error::message_not_found;
    start = find_prefix(text, key);
  }
  text.erase(0, text[start + kTypeLetter] == 'I' ? start + kMessagePrefixSize : start);

  if (text.size() < size) {
    if (const Result<bool> more = read_more(file, text, size - text.size()); !more) {
      return more.error();
    }
  }
  text.resize(std::min({text.size(), text.find('\0'), size}));
  return text;
}

// The length of the message that `text` begins with.
std::size_t entry_length(std::string_view text, Message message) {
  const std::string next_key = key_of(u16(message) + 1U);
  std::size_t end = find_prefix(text, kProduct);
  while (end != npos && text.substr(end, kTypeLetter) < next_key) {
    end = find_prefix(text, kProduct, end + 1);
  }
  if (end == npos) end = dbcs::find(text, kEndOfEntries);
  return end == npos ? text.size() : end - std::min(end, kLineEnd.size());
}

// Each insert fills the first mark after the one before; the marks that are left over stay as
// they stand. An insert is never searched for marks: a file's name may hold a percent sign. The
// text is too long as soon as it passes `size`, even if a later insert would make it short again.
Result<std::string> fill_marks(std::string_view text, std::span<const std::string> inserts,
                               std::size_t size) {
  std::string filled;
  for (const std::string& insert : inserts) {
    const std::size_t mark = dbcs::find(text, '%');
    if (mark == npos) break;
    filled.append(text.substr(0, mark)).append(insert);
    text.remove_prefix(std::min(mark + 2, text.size()));
    if (filled.size() + text.size() > size) return Error::message_too_long;
  }
  if ((filled += text).size() > size) return Error::message_too_long;
  return filled;
}

// Where a piece that is too long for one line is broken. A line end found there goes whole with
// its line: a carriage return before the line feed is where the break falls, and a text whose
// carriage returns were taken out, as a log's is, has a line of all 79 characters before it.
std::size_t break_point(std::string_view piece) {
  std::size_t point = piece.find_last_of(" \r\n", kLineWidth);
  if (point != npos && point != 0 && piece[point] == '\n' && piece[point - 1] == '\r') --point;
  return point == npos || point == 0 ? kLineWidth : point;
}

}  // namespace

Result<std::string> DosGetMessage(std::string_view file, Message message, std::size_t size,
                                  std::span<const std::string> inserts) {
  if (CheckName83(file) == NameForm::bad) return Error::name_not_8_3;
  const Result<FileHandle> opened = FileHandle::open(file);
  if (!opened) return opened.error();

  // Twice the size shows the next entry too, unless the text is too long anyway.
  const Result<std::string> read = read_from_entry(*opened, message, 2 * size);
  if (!read) return read.error();
  const std::string_view entry = std::string_view(*read).substr(0, entry_length(*read, message));
  return fill_marks(entry, inserts, size);
}

std::string wrap_message(std::string_view text) {
  std::string whole(text);
  if (whole.starts_with(kProduct) && whole.size() > kTypeLetter) whole.erase(kTypeLetter, 1);
  if (whole.size() < kLineWidth) return whole += kLineEnd;

  std::string lines;
  std::string_view rest = whole;
  while (true) {
    if (rest.starts_with('\r')) rest.remove_prefix(rest.starts_with(kLineEnd) ? 2 : 1);
    const std::size_t line_feed = rest.find('\n');
    const bool fits = std::min(line_feed, rest.size()) < kLineWidth;
    const std::size_t end = fits ? line_feed : break_point(rest);
    (lines += rest.substr(0, end)) += kLineEnd;
    if (end == npos) return lines;
    rest.remove_prefix(fits || (end < rest.size() && rest[end] == '\n') ? end + 1 : end);
  }
}

Error DosPutMessage(Handle handle, std::string_view text) {
  constexpr std::size_t kNumberTail = 4;  // where the last three digits of the prefix begin
  const std::string unexpected = decimal(u16(Message::unexpected_error), 3);
  const bool is_unexpected =
      text.size() > kNumberTail && text.substr(kNumberTail).starts_with(unexpected);
  if (handle == kStandardInput && !is_unexpected) handle = kStandardOutput;

  const std::string lines = wrap_message(text);
  std::size_t written = 0;
  const Error error = DosWrite(handle, machine::as_bytes(lines), written);
  return !failed(error) && written < lines.size() ? Error::disk_full : error;
}

}  // namespace platform
