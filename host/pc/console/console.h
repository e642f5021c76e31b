// The device CON: what lies behind the standard handles.
//
// With Config::host_console these are the streams of this process; CR LF goes out as LF, and input
// that is not a terminal is read to its end before the keyboard is asked. Otherwise the output is
// kept in memory and all input comes from the keyboard.
#pragma once

#include <optional>
#include <string>

#include "pc/console/terminal.h"

namespace pc {

class Console {
 public:
  enum class Stream { output, error };

  Console(Board& board, Bios& bios, bool host_console);

  void write(std::string_view text, Stream stream = Stream::output);
  // All that was written, byte for byte. Empty with the host's console.
  const std::string& written(Stream stream = Stream::output) const { return kept_[int(stream)]; }

  // Single characters, without echo. An extended key gives 0 and then its scan code.
  bool ready();
  char read_character();
  // A line of at most `limit` characters, without its end. What is typed is echoed and can be
  // rubbed out.
  std::string read_line(std::size_t limit);
  // Reads as from a file: line by line, each with CR LF. Nothing where nobody can answer.
  std::size_t read(machine::Bytes buffer);

  // For the end of a program: leaves the host's terminal as it was found.
  void release();

 private:
  bool fetch_from_host(std::chrono::seconds patience);

  Keyboard& keyboard_;
  std::optional<Terminal> terminal_;
  std::string kept_[2];
  bool pending_return_ = false;  // written, but perhaps half of a line end
  std::string input_;
  bool host_input_;  // there may be more on the host's standard input
  char last_from_host_ = 0;
};

}  // namespace pc
