/*
 * Carries a request to the server and brings the outcome back as an error number that DOS
 * understands. A file operation builds its path with path_text and passes its request to
 * IfsTransact, which leaves the reply in the Call for the operation to read. Errors arise on three
 * levels, checked in this order: the exchange itself, the server's status, and the length of the
 * reply. A server status goes through a table that depends on the type of request.
 */
#include "redirector/operations.h"

#include "redirector/state.h"

namespace redirector {
namespace {

using wire::Type;

// One bit for each request type, so that a row of the table can name several at once. The type
// numbers must stay below 64.
constexpr u64 types(auto... each) { return ((u64{1} << u16(each)) | ...); }

constexpr u64 kOpen = types(Type::open);
constexpr u64 kSeek = types(Type::seek);
constexpr u64 kRemove = types(Type::remove);
constexpr u64 kTreeChanges = types(Type::make_directory, Type::remove_directory);
constexpr u64 kLookUps = types(Type::change_directory, Type::attributes, Type::rename,
                               Type::find_first, Type::find_next);

struct Statuses {
  u16 first;
  u16 last;
};
constexpr Statuses only(Error status) { return {u16(status), u16(status)}; }
// The bound itself is left out: above(Error::invalid_handle) starts at the next number.
constexpr Statuses above(Error status) { return {u16(u16(status) + 1), 0xFFFF}; }
constexpr Statuses kBadExtendedAttributes{254, 255};

struct Translation {
  u64 requests;
  Statuses statuses;
  Error error;
};

// The server knows more errors than DOS does. The first row that fits holds; without one a status
// stands as it is.
// clang-format off
constexpr Translation kTranslations[] = {
    {kTreeChanges | kLookUps, only(Error::drive_locked),       Error::network_access_denied},
    {kTreeChanges,            kBadExtendedAttributes,          Error::network_access_denied},
    {kTreeChanges,            only(Error::name_not_8_3),       Error::file_not_found},
    {kLookUps | kRemove,      above(Error::invalid_parameter), Error::invalid_parameter},
    {kOpen,                   only(Error::drive_locked),       Error::access_denied},
    {kOpen,                   only(Error::disk_full),          Error::access_denied},
    {kOpen,                   only(Error::open_failed),        Error::file_not_found},
    {kSeek,                   above(Error::invalid_handle),    Error::network_access_denied},
};
// clang-format on

Error dos_error(Type request, Error status) {
  // Order matters where rows overlap, since the first match returns. The same status can differ by
  // request: drive_locked becomes access_denied for an open but network_access_denied for a
  // rename, and stays as it is for a seek.
  for (const auto& [requests, statuses, error] : kTranslations) {
    const bool covered = statuses.first <= u16(status) && u16(status) <= statuses.last;
    if (covered && (requests & types(request))) return error;
  }
  return status;
}

}  // namespace

wire::PathText Call::path_text(std::string_view name) const {
  name.remove_prefix(std::min<std::size_t>(state.dos.directory(drive).root_length, name.size()));
  wire::PathText text{{letter_of_drive(drive), ':'}};
  // The copy below checks no length. This keeps room for a whole DOS name buffer and a byte to
  // spare.
  static_assert(sizeof text > wire::kDrivePrefix + sizeof(machine::NameBuffer));
  std::ranges::copy(name, text.chars + wire::kDrivePrefix);
  return text;
}

Error Call::IfsTransact(machine::ConstBytes request, std::size_t reply_size, Buffer data) {
  reply = exchange(state.session, request, data);
  if (reply.code != Code::ok) return file_error(reply.code);
  const Error status = reply.status();
  // The type comes from the copy that exchange has put into the resident block, so it is the
  // request just answered.
  if (failed(status)) return dos_error(state.resident->request.as<wire::Header>().type, status);
  // A reply too short to hold a status counts as a success up to here, and this check turns it
  // into kBadReply.
  return reply.bytes.size() < reply_size ? kBadReply : Error::none;
}

}  // namespace redirector
