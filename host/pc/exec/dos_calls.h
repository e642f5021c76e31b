// Interrupt 21h as the loader and the command interpreter use it: like any program, so that they
// reach network drives. Names and data pass through a buffer in upper memory.
#pragma once

#include <string>
#include <vector>

#include "folder/result.h"
#include "machine/dos.h"

namespace pc::calls {

using folder::Result;
using machine::Error;
using machine::Function;

// A text ends at its first Ctrl+Z.
enum class Content { binary, text };
constexpr char kEndOfText = '\x1A';

// Calls a function that takes a name in DS:DX.
Error with_name(Function function, std::string_view name);
Error rename(std::string_view from, std::string_view to);
Result<std::string> canonical_name(std::string_view name);
bool is_directory(std::string_view name);
// The names, without a path, of the ordinary files that match.
Result<std::vector<std::string>> find(std::string_view pattern);
// False when there is no such drive. 0 is A:.
bool select_drive(u8 drive);
// "C:\DIR". The letter 0 stands for the current drive.
Result<std::string> current_directory(char letter);

u16 current_psp();
// Gives a break key its chance.
void check_for_break();

// A full disk is an error here.
Error write(u16 handle, std::string_view data);

// Runs a program. The answer is AX of function 4Dh, or buffer_too_small for a tail that is too
// long.
Result<u16> execute(std::string_view name, std::string_view tail,
                    const std::vector<std::string>& environment);

// An open handle. When the program is being unwound, it is left for DOS to close.
class File {
 public:
  static Result<File> open(std::string_view name, u8 mode = kReading);
  // For adding to a file. What is added to a text takes the place of a closing Ctrl+Z.
  static Result<File> open_at_end(std::string_view name, Content content);
  static Result<File> create(std::string_view name);
  static Result<File> duplicate(u16 handle);

  File(File&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}
  ~File() noexcept(false);

  u16 handle() const { return handle_; }
  bool is_device() const;
  // Fewer than `count` bytes only at the end.
  Result<std::string> read(std::size_t count) const;
  Error take_time_of(const File& other) const;
  // Makes `handle` lead to this file.
  Error stand_in_for(u16 handle) const;
  Error close();

 private:
  static constexpr u8 kReading = machine::open_mode::kRead | machine::open_mode::kDenyNone;
  static constexpr u16 kClosed = 0xFFFF;

  explicit File(u16 handle) : handle_(handle) {}
  static Result<File> from(machine::Registers registers);
  // Answers the new position.
  Result<u32> seek_from_end(i32 distance) const;

  u16 handle_;
};

}  // namespace pc::calls
