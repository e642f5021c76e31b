/*
 * Runs NETBIOS commands and translates their return codes. Each command fills a control block in
 * the resident memory and is issued by interrupt. Most wait for their end, but an exchange posts
 * its receive without waiting, sends the request, and then idles until the completion routine
 * clears the pending mark. A Link keeps the session number, with 0 for no session, and waiting_
 * tells a later exchange that an earlier one was cut short.
 */
#include "redirector/transport.h"

#include "machine/dos.h"
#include "platform/calls/process.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::netbios::Command;
using machine::netbios::Name;
using machine::netbios::Ncb;

// NETBIOS counts these time-outs in half seconds, so 240 is 120 seconds.
constexpr u8 kTwoMinutes = 240;

// Rows without a third value take the default error, as their codes belong to control calls rather
// than to file calls.
struct Meaning {
  Code code;
  Result result = Result::failed;
  Error error = Error::unexpected_network_error;
};

// clang-format off
constexpr Meaning kMeanings[] = {
    {Code::ok,                     Result::ok,               Error::none},
    {Code::timed_out,              Result::timed_out,        Error::network_access_denied},
    {Code::no_such_session,        Result::failed,           Error::network_access_denied},
    {Code::cancelled,              Result::failed,           Error::network_access_denied},
    {Code::too_many_commands,      Result::failed,           Error::network_access_denied},
    {Code::pending,                Result::failed,           Error::network_access_denied},
    {Code::session_lost,           Result::failed,           Error::network_path_not_found},
    {Code::no_resources,           Result::no_resources},
    {Code::resources_exhausted,    Result::no_resources},
    {Code::duplicate_name,         Result::name_in_use},
    {Code::name_not_found,         Result::name_in_use},
    {Code::name_in_use,            Result::name_in_use},
    {Code::name_conflict,          Result::name_in_use},
    {Code::name_defined_elsewhere, Result::name_in_use},
    {Code::name_table_full,        Result::table_full},
    {Code::session_table_full,     Result::table_full},
    {Code::call_rejected,          Result::call_rejected},
    {Code::no_answer,              Result::server_not_found},
};
// clang-format on

Meaning meaning_of(Code code) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.code == code) return meaning;
  }
  // A code without a row gets the defaults, failed and unexpected_network_error.
  return {code};
}

Ncb& start_block(ControlBlock& block, Command command, u8 adapter) {
  // Wipes what the last command left, such as a completion routine or a buffer. Fields must
  // therefore be set after this call.
  block = {};
  block.ncb.command = command;
  block.ncb.adapter = adapter;
  return block.ncb;
}

// Answers whether NETBIOS has taken the command on.
Code issue(Ncb& ncb) {
  ncb.receive_timeout = ncb.send_timeout = kTwoMinutes;
  machine::Registers r;
  r.set_es_bx(machine::address_of(&ncb));
  // The interrupt runs on the stack kept with the hooks, not on the one in use here.
  r.set_ss_sp(state.hooks.stack);
  machine::interrupt(machine::vectors::kNetbios, r);
  return Code{r.al()};
}

Code run(Ncb& ncb) {
  issue(ncb);
  // Valid because these commands return when they are finished. For a no-wait command the code
  // could still be pending.
  return ncb.return_code;
}

Code name_command(Command command, u8 adapter, const Name& name) {
  Ncb& ncb = start_block(state.resident->command, command, adapter);
  ncb.local_name = name;
  return run(ncb);
}

// NETBIOS passes the address of the Ncb in ES:BX. Reading it as a ControlBlock requires ncb to
// stay the first member.
void on_completion(machine::Registers& r) { machine::at<ControlBlock>(r.es_bx()).pending = 0; }

}  // namespace

bool netbios_present(u8 adapter) {
  // An empty vector must not be called, so it is tested before the interrupt is issued.
  if (!platform::get_vector(machine::vectors::kNetbios)) return false;
  // A command that does not exist has no effect, and the matching refusal shows that NETBIOS is
  // there for this adapter.
  return run(start_block(state.resident->command, Command::invalid, adapter)) ==
         Code::invalid_command;
}

Code add_name(u8 adapter, const Name& name) {
  return name_command(Command::add_name, adapter, name);
}

Code delete_name(u8 adapter, const Name& name) {
  return name_command(Command::delete_name, adapter, name);
}

Code Link::call(u8 adapter, const Name& local, const Name& remote) {
  Ncb& ncb = start_block(state.resident->command, Command::call, adapter);
  ncb.local_name = local;
  ncb.remote_name = remote;
  if (const Code code = run(ncb); code != Code::ok) return code;
  // Kept after a success only. prepare copies both values into the blocks of later commands.
  adapter_ = adapter;
  number_ = ncb.session;
  return Code::ok;
}

void Link::hang_up() {
  // Must run before the number is cleared, because prepare takes the session from it. With no
  // session this does nothing but reset the marks.
  if (number_ != 0) run(prepare(state.resident->hang_up, Command::hang_up));
  number_ = 0;
  waiting_ = false;
}

Received Link::exchange(Buffer request, Buffer data, Buffer reply) {
  // A break key has taken the program out of the last exchange, whose reply is still due.
  if (waiting_) hang_up();

  // The receive comes first, so that the reply cannot arrive before it is expected.
  ControlBlock& posted = state.resident->posted_receive;
  prepare(posted, no_wait(Command::receive), reply);
  // Set after prepare, which clears the block.
  posted.ncb.completion_routine = machine::entry_point(on_completion);
  // Set before the command is issued: the receive may complete at once, and a later 1 would
  // overwrite the routine's 0 and leave the loop below waiting for good.
  posted.pending = 1;
  if (const Code refusal = issue(posted.ncb); refusal != Code::ok) return {refusal};

  waiting_ = true;
  const Code sent = send(request, data);
  // Closing the session makes the posted receive complete with an error, so the wait below comes
  // to an end.
  if (sent != Code::ok) hang_up();
  // Even then the block belongs to NETBIOS until the receive has completed.
  while (posted.pending != 0) machine::idle();
  // A failed send is reported with its own code, not with that of the receive it has brought down.
  return sent == Code::ok ? finish(posted.ncb) : Received{sent};
}

Received Link::receive(Buffer message) {
  Ncb& ncb = prepare(state.resident->command, Command::receive, message);
  // Set here too, so that if a break key interrupts the wait, the next exchange starts by hanging
  // up.
  waiting_ = true;
  issue(ncb);
  return finish(ncb);
}

Ncb& Link::prepare(ControlBlock& block, Command command, Buffer buffer) const {
  Ncb& ncb = start_block(block, command, adapter_);
  ncb.session = number_;
  ncb.buffer = buffer.address;
  ncb.length = buffer.length;
  return ncb;
}

Code Link::send(Buffer request, Buffer data) const {
  // With data, one chain send carries both buffers, and the server receives them as a single
  // message.
  const Command command = data.length == 0 ? Command::send : Command::chain_send;
  Ncb& ncb = prepare(state.resident->command, command, request);
  ncb.second = {data.length, data.address};
  return run(ncb);
}

Received Link::finish(const Ncb& receive) {
  waiting_ = false;
  // One failed receive ends the session. After a time-out, later commands go out with session
  // number 0 until a new call succeeds.
  if (receive.return_code != Code::ok) hang_up();
  return {receive.return_code, receive.length};
}

// The same code reads differently on the two sides: timed_out is Result::timed_out for a control
// call, and network_access_denied for a file call.
Result control_result(Code code) { return meaning_of(code).result; }
Error file_error(Code code) { return meaning_of(code).error; }

}  // namespace redirector
