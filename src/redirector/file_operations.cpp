// Opening files, and the calls on an open one.
#include <utility>

#include "machine/dos.h"
#include "redirector/names.h"
#include "redirector/operations.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::OpenFile;
using wire::Type;
namespace open_action = machine::open_action;
namespace open_mode = machine::open_mode;

constexpr u8 kWritingBits = open_mode::kWrite | open_mode::kReadWrite;
constexpr u8 kReservedModeBit = 0x08;

// A longer write goes in two parts, so that request and data fit into one message.
constexpr u16 kLongestWrite = 65024;
constexpr u16 kFirstPart = 32767;

struct Opening {
  u16 attributes = 0;
  u16 action;
  u16 mode;
  u16 mode_for_dos;
};

Error open(Call& call, const Opening& how) {
  u32 mode = how.mode | wire::FileRequest::kFailOnError | open_mode::kNoInherit;
  if ((mode & open_mode::kSharingMask) == open_mode::kCompatibility) mode |= open_mode::kDenyNone;
  const std::string_view name = state.dos.first_name();
  const wire::FileRequest request{.header = Type::open,
                                  .attributes = u16(how.attributes & machine::attribute::kAnyFile),
                                  .action = how.action,
                                  .mode = mode,
                                  .path = call.path_text(name)};
  if (const Error error = call.IfsTransact(bytes_of(request), sizeof(wire::OpenReply));
      failed(error)) {
    return error;
  }
  const auto& reply = call.reply.as<wire::OpenReply>();
  OpenFile& file = call.file();
  file = {.handle_count = file.handle_count,
          .mode = how.mode_for_dos,
          .attributes = reply.attributes,
          .device_info = u16(call.drive | OpenFile::kRemote | OpenFile::kNotWritten),
          .time = reply.time,
          .date = reply.date,
          .size = reply.size,
          .position = reply.position,
          .server_handle = reply.handle,
          .name = directory_form(last_part(name)),
          .owner = state.dos.current_psp(),
          .sharing_record = file.sharing_record};
  return Error::none;
}

wire::Transfer transfer(Type type, const OpenFile& file, u16 count, u32 position) {
  return {.header = type, .handle = file.server_handle, .count = count, .position = position};
}

// The data that a read reply announces goes straight into the caller's buffer.
Error receive_data(const wire::ReadReply& reply, u16 asked) {
  if (reply.data_length > asked || reply.count > reply.data_length) return kBadReply;
  if (reply.data_length == 0) return Error::none;
  const Received data =
      state.session.link.receive({state.dos.transfer_address(), reply.data_length});
  if (data.code != Code::ok) return file_error(data.code);
  return data.length == reply.data_length ? Error::none : kBadReply;
}

// Writes `count` bytes of the caller's buffer, leaving out its first `done`.
Error write_part(Call& call, u16 done, u16 count) {
  const FarPtr buffer = state.dos.transfer_address();
  const u32 offset = buffer.offset + done;
  const FarPtr part = machine::far_ptr(u16(buffer.segment + offset / machine::kParagraph),
                                       offset % machine::kParagraph);
  const wire::Transfer request =
      transfer(Type::write, call.file(), count, call.file().position + done);
  const Error error = call.IfsTransact(bytes_of(request), sizeof(wire::Transfer), {part, count});
  return !failed(error) && call.reply.as<wire::Transfer>().count > count ? kBadReply : error;
}

Error send_handle(Call& call, Type type) {
  const wire::FileRequest request{.header = type, .handle = call.file().server_handle};
  return call.IfsTransact(bytes_of(request));
}

void send_file_time(Call& call) {
  const OpenFile& file = call.file();
  const wire::FileTimeRequest request{.handle = file.server_handle,
                                      .date = file.date,
                                      .time = file.time,
                                      .size = file.size,
                                      .allocated_size = file.size,
                                      .attributes = file.attributes};
  call.IfsTransact(bytes_of(request));
}

}  // namespace

Error open_file(Call& call) {
  const u8 mode = state.dos.open_mode();
  return open(call, {.action = open_action::kOpenExisting,
                     .mode = u8(mode & ~kReservedModeBit),
                     .mode_for_dos = u8(mode & kWritingBits)});
}

Error create_file(Call& call) {
  const bool must_be_new = machine::high(call.registers.parameter) != 0;
  const u16 if_existing = must_be_new ? 0 : open_action::kReplaceExisting;
  return open(call, {.attributes = machine::low(call.registers.parameter),
                     .action = u16(open_action::kCreateMissing | if_existing),
                     .mode = open_mode::kReadWrite | open_mode::kDenyNone,
                     .mode_for_dos = open_mode::kReadWrite});
}

Error extended_open(Call& call) {
  return open(call, {.attributes = state.dos.extended_attributes(),
                     .action = state.dos.extended_action(),
                     .mode = state.dos.extended_mode(),
                     .mode_for_dos = state.dos.extended_mode()});
}

Error read_file(Call& call) {
  const u16 asked = std::exchange(call.registers.cx, 0);
  if (asked == 0) return Error::none;
  OpenFile& file = call.file();
  const wire::Transfer request = transfer(Type::read, file, asked, file.position);
  Error error = call.IfsTransact(bytes_of(request), sizeof(wire::ReadReply));
  const auto& reply = call.reply.as<wire::ReadReply>();
  if (!failed(error)) error = receive_data(reply, asked);
  // There is no telling whether data is still to come, and it would pass for the next reply.
  if (error == kBadReply && !failed(call.reply.status())) state.session.link.hang_up();
  if (failed(error)) return error;

  file.position = reply.position;
  call.registers.cx = reply.count;
  if (reply.count == 0) call.registers.ax = 0;
  return Error::none;
}

Error write_file(Call& call) {
  const u16 count = call.registers.cx;
  if (count == 0) return Error::none;
  const u16 first = count > kLongestWrite ? kFirstPart : count;
  if (const Error error = write_part(call, 0, first); failed(error)) return error;
  u16 written = call.reply.as<wire::Transfer>().count;
  if (written == first && first < count) {
    if (const Error error = write_part(call, first, count - first); failed(error)) return error;
    written += call.reply.as<wire::Transfer>().count;
  }

  const auto& reply = call.reply.as<wire::Transfer>();
  OpenFile& file = call.file();
  file.position = reply.position;
  file.size = reply.size;
  file.device_info = file.device_info & ~OpenFile::kNotWritten;
  call.registers.cx = written;
  return Error::none;
}

Error seek_from_end(Call& call) {
  RegisterRecord& registers = call.registers;
  const wire::FileRequest request{.header = Type::seek,
                                  .handle = call.file().server_handle,
                                  .origin = wire::FileRequest::kFromEnd,
                                  .offset = i32(u32{registers.cx} << 16 | registers.dx)};
  if (const Error error = call.IfsTransact(bytes_of(request), sizeof(wire::SeekReply));
      failed(error)) {
    return error;
  }
  const u32 position = call.file().position = call.reply.as<wire::SeekReply>().position;
  registers.dx = u16(position >> 16);
  registers.ax = u16(position);
  return Error::none;
}

Error commit_file(Call& call) {
  if (call.file().device_info & OpenFile::kNotWritten) return Error::none;
  return send_handle(call, Type::commit);
}

Error close_file(Call& call) {
  OpenFile& file = call.file();
  // The server is told a new time only for a file that is open for writing and closed to other
  // readers.
  const bool may_set_time = (file.mode & open_mode::kDenyAll) && (file.mode & kWritingBits);
  if ((file.device_info & OpenFile::kTimeSet) && may_set_time) {
    send_file_time(call);
    file.device_info = file.device_info & ~OpenFile::kTimeSet;
  }
  if (const Error error = send_handle(call, Type::close); failed(error)) return error;
  if (file.handle_count != 0) file.handle_count = file.handle_count - 1;
  return Error::none;
}

}  // namespace redirector
