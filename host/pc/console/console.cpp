/*
 * Joins the standard handles to the host's streams, or to memory and the emulated keyboard. Output
 * passes through write(), which turns line ends and high characters into what the host expects.
 * For input, fetch_from_host() fills input_ from a pipe or file first, and the keyboard is asked
 * once that has nothing more to give. Whatever a caller does not take stays in input_ for the next
 * call.
 */
#include "pc/console/console.h"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "pc/console/glyphs.h"

namespace pc {
namespace {

constexpr std::size_t kLongestLine = 127;
constexpr int kMillisecondsPerWait = 10;  // between two chances for a break key

}  // namespace

Console::Console(Board& board, Bios& bios, bool host_console)
    : keyboard_(bios.keyboard), host_input_(host_console && !isatty(STDIN_FILENO)) {
  if (host_console) terminal_.emplace(board, bios);
}

void Console::write(std::string_view text, Stream stream) {
  if (!terminal_) {
    kept_[int(stream)] += text;
    return;
  }
  const int descriptor = stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
  const bool for_reading = isatty(descriptor);
  std::string converted;
  for (const char character : text) {
    // A return is held back until the next character shows whether it belongs to a line end: CR LF
    // goes out as LF, CR A as CR A. The flag outlives the call, since the two halves may come in
    // separate writes.
    if (std::exchange(pending_return_, character == '\r') && character != '\n') converted += '\r';
    if (for_reading && u8(character) >= 0x80) {
      converted += glyph(character);
    } else if (character != '\r') {
      converted += character;
    }
  }
  terminal_->write(descriptor, converted);
}

void Console::release() {
  if (terminal_) terminal_->release();
}

// Whether there is input, after waiting that long for a pipe that may never be written or closed.
bool Console::fetch_from_host(std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (input_.empty() && host_input_) {
    pollfd stream{STDIN_FILENO, POLLIN};
    // Without patience this only looks. Otherwise it waits in short slices, so that break keys get
    // through.
    if (poll(&stream, 1, patience.count() == 0 ? 0 : kMillisecondsPerWait) > 0) {
      char buffer[512];
      const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
      // End of input or an error closes this source for good, as does the deadline below.
      host_input_ = count > 0;
      for (const char character : std::string_view(buffer, host_input_ ? count : 0)) {
        // A bare LF gains a CR, while CR LF stays as it is, even when split between two reads.
        if (std::exchange(last_from_host_, character) != '\r' && character == '\n') input_ += '\r';
        input_ += character;
      }
    } else if (patience.count() == 0) {
      break;
    } else {
      keyboard_.deliver_break();
      host_input_ = std::chrono::steady_clock::now() < deadline;
    }
  }
  return !input_.empty();
}

bool Console::ready() { return fetch_from_host({}) || keyboard_.peek(); }

char Console::read_character() {
  if (!fetch_from_host(Keyboard::kPatience)) {
    const Key key = keyboard_.read();
    // The scan code is left as the next character; input_ is empty at this point.
    if (key.character == 0) input_ = char(key.scan_code);
    return key.character;
  }
  const char character = input_.front();
  // CR LF is taken as one, so the caller sees a single return.
  input_.erase(0, input_.starts_with("\r\n") ? 2 : 1);
  return character;
}

std::string Console::read_line(std::size_t limit) {
  std::string line;
  for (char character = read_character(); character != '\r'; character = read_character()) {
    if (character == '\0') {
      // Drops the scan code that follows the 0 of an extended key.
      read_character();
    } else if (character == '\b') {
      if (line.empty()) continue;
      line.pop_back();
      write("\b \b");
    } else if (line.size() < limit) {
      line += character;
      write({&character, 1});
    }
  }
  write("\r");
  return line;
}

std::size_t Console::read(machine::Bytes buffer) {
  if (buffer.empty()) return 0;
  // With nobody to answer, input_ stays empty and the count is 0, the end of a file.
  if (!fetch_from_host(Keyboard::kPatience) && keyboard_.attended()) {
    input_ = read_line(kLongestLine) + "\r\n";
    write("\n");
  }
  // "dir" is kept as five bytes with its CR LF; a buffer of two takes "di" and leaves three for
  // the next read.
  const std::size_t count = std::min(buffer.size(), input_.size());
  std::memcpy(buffer.data(), input_.data(), count);
  input_.erase(0, count);
  return count;
}

}  // namespace pc
