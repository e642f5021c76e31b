// An open file of a Folder. It has no position of its own, and closes itself.
//
// Nothing is buffered: what a call has reported as done is with the host, and outlives this
// process. A File must not outlive its Folder, and serves one thread at a time.
#pragma once

#include <memory>
#include <optional>

#include "folder/descriptor.h"
#include "folder/result.h"
#include "machine/dos.h"

namespace folder {

class Quota;
struct Claim;

struct Status {
  u8 attributes = 0;
  machine::FileTime time;
  u32 size = 0;
};

class File {
 public:
  // How the file came to be open, as function 6Ch reports it.
  enum class Outcome : u8 { opened = 1, created = 2, replaced = 3 };

  Outcome outcome() const { return outcome_; }
  // As it was when it had just been opened, made or replaced.
  const Status& opened() const { return opened_; }
  // As it is now, whoever has changed it; the size alone costs less.
  Status status() const;
  u32 size() const;

  // Both answer the number of bytes moved, and error 5 when the open mode forbids the access. A
  // read is short at the end of the file, a write when the disk is full. An empty write does
  // nothing.
  Result<std::size_t> read(u32 position, machine::Bytes buffer);
  Result<std::size_t> write(u32 position, machine::ConstBytes data);
  // Cuts or extends the file; disk_full when there is no room.
  Error resize(u32 size);
  // The time holds through later writes. Any open mode will do.
  Error set_time(machine::FileTime time);

 private:
  friend class Folder;
  File() = default;
  // Takes the status of what the descriptor has just opened.
  Error take_status();
  // Stores the attributes unless they are those that it has.
  Error keep_attributes(u8 attributes, u8 present);
  Error note_change();

  Descriptor descriptor_;
  std::shared_ptr<const Claim> claim_;
  Quota* quota_ = nullptr;
  Outcome outcome_ = Outcome::opened;
  Status opened_;
  u8 attributes_ = 0;
  std::optional<machine::FileTime> time_;
};

}  // namespace folder
