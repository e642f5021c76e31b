// The table of open files (the SFT), and the handles by which the current program reaches it.
//
// A handle that is not open answers error 6, and a table without room error 4.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "pc/dos/data_area.h"
#include "pc/dos/file_system.h"

namespace pc::dos {

constexpr u16 kStandardInput = 0;
constexpr u16 kStandardOutput = 1;
constexpr u16 kStandardError = 2;

class OpenFiles {
 public:
  static constexpr u8 kUnused = 0xFF;  // in a program's table of handles

  // Opens something, and describes it in the blank entry that it is given.
  using Opener = std::function<Result<std::unique_ptr<Stream>>(machine::OpenFile&)>;

  explicit OpenFiles(DataArea& data) : data_(data) {}

  // These answer the lowest free handle.
  Result<u16> open(u8 mode, const Opener& opener);
  Result<u16> duplicate(u16 handle);
  // Makes `copy` another handle for the same file, closing it first if it is open.
  Error force(u16 handle, u16 copy);
  // The handle is free afterwards, whatever the answer.
  Error close(u16 handle);

  // Null when the handle is not open.
  Stream* stream(u16 handle);
  // The buffer lies in real-mode memory. Both answer the number of bytes moved.
  Result<u16> read(u16 handle, FarPtr buffer, u16 count);
  Result<u16> write(u16 handle, FarPtr buffer, u16 count);

  // Gives a new PSP the current program's handles, but for those opened with kNoInherit.
  void bequeath(machine::Psp& child);
  // With `tell_owners` false the files are only forgotten, and no redirector is called.
  void close_all(bool tell_owners);

 private:
  struct Slot {
    std::unique_ptr<Stream> stream;
    bool inheritable = true;
  };

  std::span<u8> handles();
  Result<u16> free_handle();
  Error release(u16 handle, bool tell_owner);

  DataArea& data_;
  std::array<Slot, DataArea::kOpenFiles> slots_;
};

}  // namespace pc::dos
