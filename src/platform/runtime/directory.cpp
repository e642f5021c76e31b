/*
 * Looks up, makes, renames and removes directory entries through DOS. A Search keeps the last DOS
 * error as its state: next() stops for good once it is set, and the destructor asks for further
 * matches until one call fails. FindStat is such a search, dropped after its first entry.
 */
#include "platform/runtime/directory.h"

#include "platform/calls/drives.h"
#include "platform/calls/gate.h"

namespace platform {
namespace {

using machine::Function;
using machine::Registers;

Error on_path(Function what, std::string_view path) {
  Registers r{.ax = function(what)};
  return dos(r, path);
}

}  // namespace

// Nothing is asked when next() was never called or has already met the end.
Search::~Search() {
  while (started_ && !failed(error_)) error_ = DosIntFindNext(data_);
}

std::optional<Entry> Search::next() {
  if (failed(error_)) return std::nullopt;
  error_ = started_ ? DosIntFindNext(data_) : DosIntFindFirst(pattern_, attributes_, data_);
  started_ = true;
  if (failed(error_)) return std::nullopt;
  return Entry{.name = std::string(data_.name.view()),
               .attributes = data_.attributes,
               .time = {.date = data_.date, .time = data_.time},
               .size = data_.size};
}

Result<Entry> FindStat(std::string_view path) {
  Search search(path, kAnyEntry);
  if (auto entry = search.next()) return std::move(*entry);
  // next() answers nothing only with a failure in error(), which Result insists on.
  return search.error();
}

bool exists(std::string_view path) {
  u16 attributes = 0;
  return !failed(DosIntGetAttr(path, attributes));
}

Error remove_file(std::string_view path) { return on_path(Function::remove, path); }
Error make_directory(std::string_view path) { return on_path(Function::make_directory, path); }
Error remove_directory(std::string_view path) { return on_path(Function::remove_directory, path); }
Error change_directory(std::string_view path) { return on_path(Function::change_directory, path); }

Error rename_file(std::string_view from, std::string_view to) {
  // The call takes two names. The new one needs this second buffer, and has to be in place before
  // the call with `from`.
  machine::NameBuffer& staged = data_segment().second_name;
  if (!stage(to, staged)) return Error::path_not_found;
  Registers r{.ax = function(Function::rename)};
  r.set_es_di(machine::address_of(&staged));
  return dos(r, from);
}

Result<std::string> current_directory(char drive) {
  const u16 number = drive_number(drive != '\0' ? drive : current_drive());
  const machine::NameBuffer& answer = data_segment().name;
  Registers r{.ax = function(Function::current_directory), .dx = number};
  r.set_ds_si(machine::address_of(&answer));
  if (const Error error = dos(r); failed(error)) return error;
  // DOS answers without the drive and the leading backslash: "DIR" becomes "C:\DIR", and the empty
  // answer for a root becomes "C:\".
  return std::string{drive_letter(number), ':', '\\'}.append(answer.view());
}

}  // namespace platform
