// The file operations. Each turns what DOS has left in its structures into a request, and the
// server's reply into those structures and the caller's registers.
//
// Each answers the error number for DOS. A lost session is 53, a time-out and every call after
// either is 65, and a reply that makes no sense is 59.
#pragma once

#include "machine/dos_structures.h"
#include "redirector/interrupts.h"
#include "redirector/session.h"

namespace redirector {

constexpr Error kBadReply = Error::unexpected_network_error;

// One call on an attached drive.
class Call {
 public:
  Call(RegisterRecord& record, u8 index) : registers(record), drive(index) {}

  // For the calls on an open file.
  machine::OpenFile& file() const { return machine::at<machine::OpenFile>(registers.es_di()); }
  // A fully qualified name on this drive, as the server is told it.
  wire::PathText path_text(std::string_view name) const;

  // Exchanges a request for `reply`, and answers the server's status as DOS should see it. After
  // a success the reply is at least `reply_size` bytes long.
  Error IfsTransact(machine::ConstBytes request, std::size_t reply_size = sizeof(wire::Outcome),
                    Buffer data = {});

  RegisterRecord& registers;
  const u8 drive;
  Reply reply{};
};

// file_operations.cpp
Error open_file(Call& call);
Error create_file(Call& call);
Error extended_open(Call& call);
Error read_file(Call& call);
Error write_file(Call& call);
Error seek_from_end(Call& call);
Error commit_file(Call& call);
Error close_file(Call& call);

// directory_operations.cpp
Error make_directory(Call& call);
Error remove_directory(Call& call);
Error change_directory(Call& call);
Error remove_file(Call& call);
Error rename_file(Call& call);
Error get_attributes(Call& call);
Error set_attributes(Call& call);
Error disk_space(Call& call);

// search_operations.cpp
Error find_first(Call& call);
Error find_next(Call& call);

}  // namespace redirector
