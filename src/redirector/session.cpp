/*
 * Keeps the one session that all attached drives share, and passes requests over it. IfsAddSession
 * merely fills the slot; the link is opened by IfsSendAttach when no drive is counted, and closed
 * again when the count is back at zero. Each request goes through exchange, which copies it into
 * the resident block and returns a view of the reply there. The next exchange overwrites both.
 */
#include "redirector/session.h"

#include "dbcs/text.h"
#include "redirector/state.h"

namespace redirector {
namespace {

// clang-format off
constexpr std::pair<Error, Result> kServerStatuses[] = {
    {Error::none,                  Result::ok},
    {Error::path_not_found,        Result::resource_not_found},
    {Error::not_enough_memory,     Result::server_out_of_memory},
    {Error::invalid_drive,         Result::bad_drive},
    {Error::not_supported,         Result::bad_parameter},
    {Error::network_access_denied, Result::access_denied},
    {Error::already_assigned,      Result::drive_in_use},
};
// clang-format on

Result server_result(Error status) {
  // A status that is not in the table becomes Result::failed, even if DOS has a number for it.
  for (const auto& [known, result] : kServerStatuses) {
    if (known == status) return result;
  }
  return Result::failed;
}

std::string slot_name(std::string_view server) {
  // Used both for filling the slot and for searching it, so that "srv1" and "SRV1" are the same
  // server.
  return dbcs::to_upper(server.substr(0, wire::kNameLength));
}

Buffer reply_buffer(std::size_t length) {
  return {machine::address_of(state.resident->reply.data()), u16(length)};
}

Reply reply_of(Received received) {
  return {received.code, std::span(state.resident->reply).first(received.length)};
}

Result open(Session& session) {
  const Code called = session.link.call(session.adapter, state.local_name,
                                        wire::network_name(session.server.view()));
  if (called != Code::ok) return control_result(called);
  // The server speaks first: after the call it sends a status without being asked, and that
  // decides whether the session may be used. On a failure here the link is left for IfsSendAttach
  // to hang up.
  const Reply greeting = reply_of(session.link.receive(reply_buffer(sizeof(wire::SessionStatus))));
  if (greeting.code != Code::ok) return control_result(greeting.code);
  if (greeting.bytes.size() < sizeof(wire::SessionStatus)) return Result::failed;
  return server_result(greeting.as<wire::SessionStatus>());
}

Result attach(Session& session, std::string_view resource, u8 drive) {
  wire::DriveRequest request{.header = wire::Type::attach, .drive = letter_of_drive(drive)};
  request.resource.fill(dbcs::to_upper(resource));
  const Reply reply = exchange(session, bytes_of(request));
  if (reply.code != Code::ok) return control_result(reply.code);
  // The test is needed because status() answers none for a reply that is too short, which would
  // pass for a success.
  return reply.has_status() ? server_result(reply.status()) : Result::failed;
}

}  // namespace

Session* IfsFindSession(std::string_view server, u8 adapter) {
  Session& slot = state.session;
  return slot.server.view() == slot_name(server) && slot.adapter == adapter ? &slot : nullptr;
}

Result IfsAddSession(std::string_view server, u8 adapter, Session*& session) {
  if (IfsFindSession(server, adapter)) return Result::name_in_use;
  if (!state.session.server.view().empty()) return Result::no_resources;
  session = &state.session;
  session->server.fill(slot_name(server));
  session->adapter = adapter;
  return Result::ok;
}

void free_session(Session& session) {
  // Comes first, since clearing the slot also wipes the session number that the hang-up needs.
  session.link.hang_up();
  session = {};
}

Result IfsSendAttach(Session& session, std::string_view resource, u8 drive) {
  // The first drive opens the link and makes the count 1; a second skips the open and makes it 2.
  Result result = session.drives == 0 ? open(session) : Result::ok;
  if (result == Result::ok) result = attach(session, resource, drive);
  if (result == Result::ok) ++session.drives;
  // Reached with a count of 0 only after a failure. If other drives are attached, the link stays
  // up for them.
  if (session.drives == 0) session.link.hang_up();
  return result;
}

void IfsSendDetach(Session& session, u8 drive) {
  // Without this the count would wrap from 0 to 255.
  if (session.drives == 0) return;
  const wire::DriveRequest request{.header = wire::Type::detach, .drive = letter_of_drive(drive)};
  exchange(session, bytes_of(request));
  if (--session.drives == 0) session.link.hang_up();
}

Reply exchange(Session& session, machine::ConstBytes request, Buffer data) {
  // The caller's request may lie where NETBIOS cannot address it, so a copy in the resident block
  // is sent. IfsTransact reads the type from that copy afterwards.
  wire::Message& message = state.resident->request = wire::Message(request);
  const bool is_find = message.as<wire::Header>().marker == wire::kSearchMarker;
  // A search reply can carry a FoundFile behind the message and gets the whole buffer; other
  // replies get the size of a message.
  return reply_of(session.link.exchange(
      {machine::address_of(&message), u16(IfsRequestLength(message))}, data,
      reply_buffer(is_find ? state.resident->reply.size() : wire::kMessageSize)));
}

}  // namespace redirector
