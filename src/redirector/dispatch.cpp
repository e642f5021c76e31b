#include "redirector/dispatch.h"

#include <optional>

#include "machine/dos.h"
#include "redirector/operations.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::Redirected;

// The ways in which a call says that it is about a drive.

bool by_name(const RegisterRecord&, u8 drive) {
  const machine::CurrentDirectory& directory = state.dos.directory(drive);
  return state.dos.first_name().starts_with(directory.path.view().substr(0, directory.root_length));
}

bool by_open_file(const RegisterRecord& registers, u8 drive) {
  const auto& file = machine::at<machine::OpenFile>(registers.es_di());
  return (file.device_info & machine::OpenFile::kDriveMask) == drive;
}

bool by_directory(const RegisterRecord& registers, u8 drive) {
  const auto& path = state.dos.directory(drive).path;
  return machine::text_at(registers.es_di(), sizeof path) == path.view();
}

bool by_search(const RegisterRecord&, u8 drive) {
  return (state.dos.search_block().drive & machine::SearchBlock::kDriveMask) == drive;
}

Error succeed(Call&) { return Error::none; }

struct Operation {
  Redirected subfunction;
  bool (*concerns)(const RegisterRecord&, u8 drive);
  Error (*serve)(Call&);
};

// The most frequent come first.
// clang-format off
constexpr Operation kOperations[] = {
    {Redirected::read,             by_open_file, read_file},
    {Redirected::write,            by_open_file, write_file},
    {Redirected::find_next,        by_search,    find_next},
    {Redirected::seek_from_end,    by_open_file, seek_from_end},
    {Redirected::create,           by_name,      create_file},
    {Redirected::open,             by_name,      open_file},
    {Redirected::extended_open,    by_name,      extended_open},
    {Redirected::find_first,       by_name,      find_first},
    {Redirected::lock,             by_open_file, succeed},
    {Redirected::unlock,           by_open_file, succeed},
    {Redirected::close,            by_open_file, close_file},
    {Redirected::commit,           by_open_file, commit_file},
    {Redirected::change_directory, by_name,      change_directory},
    {Redirected::make_directory,   by_name,      make_directory},
    {Redirected::remove_directory, by_name,      remove_directory},
    {Redirected::remove,           by_name,      remove_file},
    {Redirected::set_attributes,   by_name,      set_attributes},
    {Redirected::get_attributes,   by_name,      get_attributes},
    {Redirected::rename,           by_name,      rename_file},
    {Redirected::disk_space,       by_directory, disk_space},
    {Redirected::close_all,        by_open_file, succeed},
};
// clang-format on

std::optional<u8> find_drive(const Operation& operation, const RegisterRecord& registers) {
  for (u8 drive = 0; drive < state.dos.drive_count(); ++drive) {
    if (state.resident->drives[drive].attached() && operation.concerns(registers, drive)) {
      return drive;
    }
  }
  return std::nullopt;
}

}  // namespace

bool IfsDispatch(RegisterRecord& registers) {
  const auto* operation = std::ranges::find(kOperations, Redirected{machine::low(registers.ax)},
                                            &Operation::subfunction);
  if (operation == std::end(kOperations)) return false;
  const std::optional<u8> drive = find_drive(*operation, registers);
  if (!drive) return false;

  Call call(registers, *drive);
  const Error error = operation->serve(call);
  constexpr u16 kCarry = machine::Registers::kCarry;
  registers.flags = failed(error) ? registers.flags | kCarry : registers.flags & ~kCarry;
  if (failed(error)) registers.ax = u16(error);
  return true;
}

}  // namespace redirector
