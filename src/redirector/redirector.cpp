/*
 * Starts and ends the redirector and ties drive letters to the server's resources. A start takes a
 * block of DOS memory, adds the requester's name and hooks the interrupts, and the end undoes this
 * with the memory last. An attach finds or fills the session slot, asks the server, and then
 * rewrites DOS's directory entry for the letter. The original entry is kept in the resident block
 * until the detach copies it back. Apart from IfsStartReq, the control calls answer not_started
 * while state.started is false.
 */
#include "redirector/redirector.h"

#include <optional>
#include <utility>

#include "dbcs/text.h"
#include "machine/dos_memory.h"
#include "platform/runtime/environment.h"
#include "redirector/names.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::CurrentDirectory;

constexpr u16 kLastAdapter = 1;

std::optional<u8> drive_index(std::string_view drive) {
  const std::string letter = dbcs::to_upper(drive);
  // A double-byte character has two bytes and is turned down here.
  if (letter.size() != 1) return std::nullopt;
  const u8 index = machine::drive_of_letter(letter[0]);
  return index < machine::kMostDrives ? std::optional(index) : std::nullopt;
}

Result join_network(u16 adapter, std::string_view requester) {
  if (!netbios_present(u8(adapter))) return Result::no_netbios;
  // Tested on all 16 bits, so that 256, which narrows to adapter 0 above, is still refused.
  if (adapter > kLastAdapter) return Result::bad_parameter;
  const std::string name =
      requester == "*" ? generate_name(state.name_seed) : dbcs::to_upper(requester);
  if (const Result result = check_name(name); result != Result::ok) return result;
  const Code added = add_name(u8(adapter), wire::network_name(name));
  if (added != Code::ok) return control_result(added);
  // Stored after NETBIOS has accepted the name, because IfsEndReq deletes whatever name stands
  // here.
  state.adapter = u8(adapter);
  state.local_name = wire::network_name(name);
  return Result::ok;
}

// From here on DOS hands the drive's calls to us.
void take_over(u8 index, std::string_view resource, std::string_view server) {
  Drive& drive = state.resident->drives[index];
  // Setting this address is what makes attached() true.
  drive.directory = state.dos.directory_address(index);
  // The entry must be saved before the lines below overwrite its path and flags.
  std::ranges::copy(state.dos.directory_bytes(index), drive.saved_directory.begin());

  const std::string root =
      std::string(R"(\\)").append(server) + '\\' + std::string(resource) + R"(:\)";
  CurrentDirectory& directory = state.dos.directory(index);
  directory.path.fill(root);
  directory.root_length = u16(root.size());
  directory.redirector = machine::address_of(&drive);
  directory.flags = CurrentDirectory::kNetwork | CurrentDirectory::kPhysical;
}

void detach(u8 index) {
  IfsSendDetach(state.session, index);
  Drive& drive = state.resident->drives[index];
  const machine::Bytes directory = state.dos.directory_bytes(index);
  // The length is that of DOS's own entry, since the saved array is sized for a DOS 4 entry, which
  // may be longer.
  std::copy_n(drive.saved_directory.begin(), directory.size(), directory.begin());
  // Clears the directory address too, so that the letter counts as free again. It must follow the
  // copy, which reads the saved bytes.
  drive = {};
}

void free_resident() {
  // The block was released from its DosMemory owner at the start, so this is where it goes back to
  // DOS. The pointer becomes null in the same step.
  machine::Registers r{.ax = machine::function(machine::Function::free),
                       .es = machine::address_of(std::exchange(state.resident, nullptr)).segment};
  machine::call_dos(r);
}

}  // namespace

Result IfsStartReq(u16 adapter, std::string_view requester) {
  if (state.started) return Result::already_started;
  const u16 version = dos_version();
  if (version < DosInternals::kOldestVersion || version > DosInternals::kNewestVersion) {
    return Result::bad_dos_version;
  }
  // The block may be needed up to the terminate routine, when no destructor runs any more.
  const FarPtr block = machine::DosMemory(sizeof(Resident)).release();
  if (!block) return Result::no_resources;
  // Comes before join_network, whose NETBIOS commands use the control blocks in here. Clearing the
  // block also marks all drives as not attached.
  state.resident = &(machine::at<Resident>(block) = {});
  if (const Result result = join_network(adapter, requester); result != Result::ok) {
    free_resident();
    return result;
  }
  // The hooks come after the block, the name and the DOS structures are in place, so a start that
  // fails earlier has no vectors to restore.
  state.dos = DosInternals(version);
  hook_interrupts();
  platform::at_exit(IfsAtExit);
  state.started = true;
  return Result::ok;
}

Result IfsAttachSrv(std::string_view drive, std::string_view resource, std::string_view server) {
  if (!state.started) return Result::not_started;
  for (const std::string_view name : {server, resource}) {
    if (const Result result = check_name(name); result != Result::ok) return result;
  }
  const std::optional<u8> index = drive_index(drive);
  if (!index) return Result::bad_parameter;
  // A letter beyond LASTDRIVE has no directory entry for take_over to change, so the count is
  // tested first.
  if (*index >= state.dos.drive_count() || state.resident->drives[*index].attached()) {
    return Result::bad_drive;
  }
  Session* session = IfsFindSession(server, state.adapter);
  // A slot filled here stays filled even if the attach below fails, and a later attach to the same
  // server finds it again.
  Result result = session ? Result::ok : IfsAddSession(server, state.adapter, session);
  if (result == Result::ok) result = IfsSendAttach(*session, resource, *index);
  // DOS's entry is changed last, once the server has agreed, which is how a failure leaves the
  // drive untouched.
  if (result == Result::ok) take_over(*index, resource, server);
  return result;
}

Result IfsDetachSrv(std::string_view drive) {
  if (!state.started) return Result::not_started;
  const std::optional<u8> index = drive_index(drive);
  if (!index) return Result::bad_parameter;
  if (!state.resident->drives[*index].attached()) return Result::bad_drive;
  detach(*index);
  return Result::ok;
}

Result IfsEndReq() {
  if (!state.started) return Result::not_started;
  // The vectors go back first, so that the drives are not taken apart while calls for them still
  // come in.
  unhook_interrupts();
  for (u8 index = 0; index < state.dos.drive_count(); ++index) {
    if (state.resident->drives[index].attached()) detach(index);
  }
  // A break key may have cut an attach short, and left a session without a drive.
  state.session.link.hang_up();
  state.session.drives = 0;
  // Follows the hang-up because NETBIOS does not free a name that still has active sessions.
  delete_name(state.adapter, std::exchange(state.local_name, {}));
  state.started = false;
  // Must stay last: detaching, hanging up and deleting the name all work with control blocks in
  // this memory.
  free_resident();
  return Result::ok;
}

// After a program has called IfsEndReq itself, this second call ends at once with not_started.
void IfsAtExit() { IfsEndReq(); }

Result IfsQueryName(std::span<char> buffer, u16& length) {
  if (!state.started) return Result::not_started;
  const std::string_view name = state.local_name.view();
  length = u16(name.size());
  if (buffer.size() < name.size()) return Result::buffer_too_small;
  // A name of 7 characters fills a buffer of 7 without a NUL, and a buffer of 8 with one.
  std::copy_n(state.local_name.chars, std::min(buffer.size(), name.size() + 1), buffer.begin());
  return Result::ok;
}

}  // namespace redirector
