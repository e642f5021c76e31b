/*
 * Finds out which drive a name means and what serves that drive, and spells the name out in full.
 * A name is turned to upper case and loses its drive; then its pieces are applied one by one to a
 * list of names that starts as the drive's current directory, or empty when the name begins at the
 * root. The list is joined again at the end. The drive's flags in the data area decide whether it
 * is in use and whether a redirector serves it.
 */
#include "pc/dos/paths.h"

#include <algorithm>

namespace pc::dos {
namespace {

using machine::CurrentDirectory;

constexpr std::string_view kSeparators = "\\/";
constexpr std::size_t kLongestName = sizeof(machine::NameBuffer) - 1;

// A drive number past the table has no flags, so it counts as neither in use nor remote, and
// callers need no range check of their own.
u16 flags_of(const Kernel& kernel, u8 drive) {
  return drive < kernel.data.drive_count() ? u16{kernel.data.current_directory(drive).flags} : 0;
}

bool starts_with_separator(std::string_view text) {
  return !text.empty() && kSeparators.find(text[0]) != std::string_view::npos;
}

// Takes the drive off the front of an upper-case name: a letter, the root of a network drive (as
// function 60h spells it), or nothing for the current one.
u8 take_drive(const Kernel& kernel, std::string_view& name) {
  if (name.size() >= 2 && name[1] == ':') {
    const u8 drive = machine::drive_of_letter(name[0]);
    name.remove_prefix(2);
    return drive;
  }
  for (u8 drive = 0; name.starts_with("\\\\") && drive < kernel.data.drive_count(); ++drive) {
    if (!is_remote(kernel, drive)) continue;
    const std::string root = kernel.charset.upper(current_path(kernel, drive).root);
    // The root is compared with its closing backslash, so \\HOST\CD\X is not mistaken for a path
    // on \\HOST\C.
    if (!name.starts_with(root)) continue;
    // One character of the root stays behind: \\HOST\C\DOS becomes \DOS, which resolve then takes
    // as starting from the root.
    name.remove_prefix(root.size() - 1);
    return drive;
  }
  return kernel.data.current_drive();
}

// The longest run of whole characters within `limit` bytes.
std::string_view cut(const folder::Charset& charset, std::string_view text, std::size_t limit) {
  std::size_t length = 0;
  // A two-byte character that would cross the limit is left out whole: after seven single bytes, a
  // limit of 8 gives 7 bytes.
  while (length < text.size() && length + charset.width(text.substr(length)) <= limit) {
    length += charset.width(text.substr(length));
  }
  return text.substr(0, length);
}

// Empty when nothing can be made of it.
std::string short_name(const folder::Charset& charset, std::string_view text, bool wildcards) {
  // Stem and extension are cut separately, so LONGFILENAME.TEXT becomes LONGFILE.TEX. A second
  // dot, or nothing before the first, makes the name malformed.
  const std::vector<std::string_view> parts = charset.split(text, ".");
  if (parts.size() > 2) return {};
  std::string name(cut(charset, parts[0], machine::kStemSize));
  if (parts.size() == 2) name.append(".").append(cut(charset, parts[1], machine::kExtensionSize));
  if (name.empty() || name[0] == '.') return {};
  name = folder::dotted_form(folder::directory_form(name));
  return charset.is_name(name, wildcards) ? name : std::string();
}

}  // namespace

bool is_remote(const Kernel& kernel, u8 drive) {
  return flags_of(kernel, drive) & CurrentDirectory::kNetwork;
}

FileSystem* file_system(Kernel& kernel, u8 drive) {
  // Asked before the remote flag, so a drive without kPhysical has no file system whatever else
  // its entry says.
  if (!(flags_of(kernel, drive) & CurrentDirectory::kPhysical)) return nullptr;
  if (is_remote(kernel, drive)) return kernel.network_drives[drive].get();
  const auto local = kernel.local_drives.find(drive);
  return local == kernel.local_drives.end() ? nullptr : local->second.get();
}

std::optional<u8> numbered_drive(Kernel& kernel, u8 number) {
  const u8 drive = number == 0 ? kernel.data.current_drive() : u8(number - 1);
  if (file_system(kernel, drive) == nullptr) return {};
  return drive;
}

Path current_path(const Kernel& kernel, u8 drive) {
  const CurrentDirectory& directory = kernel.data.current_directory(drive);
  const std::string_view text = directory.path.view();
  // The stored length may exceed the text, and substr throws when it starts past the end.
  const std::size_t root_length = std::min<std::size_t>(directory.root_length, text.size());

  // A local root's length leaves its backslash out, while a redirector may count it.
  Path path{drive, std::string(text.substr(0, root_length)), std::string(text.substr(root_length))};
  if (!path.root.ends_with('\\')) path.root += '\\';
  if (path.rest.starts_with('\\')) path.rest.erase(0, 1);
  return path;
}

Result<Path> resolve(Kernel& kernel, std::string_view name, Wildcards wildcards) {
  if (name.empty()) return Error::path_not_found;
  const folder::Charset& charset = kernel.charset;
  const std::string upper = charset.upper(name);
  // This and the pieces below are views into `upper`, which therefore has to stay alive and
  // unchanged until the end.
  std::string_view text = upper;
  const u8 drive = take_drive(kernel, text);
  if (file_system(kernel, drive) == nullptr) return Error::path_not_found;

  Path path = current_path(kernel, drive);
  std::vector<std::string> names;
  if (starts_with_separator(text)) {
    text.remove_prefix(1);
  } else if (!path.rest.empty()) {
    // The current directory is taken as it stands, without being cut to 8.3 again.
    for (const std::string_view piece : charset.split(path.rest)) names.emplace_back(piece);
  }

  const std::vector<std::string_view> pieces = charset.split(text, kSeparators);
  for (const std::string_view& piece : pieces) {
    // Compared by address, since an earlier piece may have the same text as the last.
    const bool last = &piece == &pieces.back();
    // An empty last piece is only a closing separator. An empty one further forward goes on to
    // short_name and is refused as a bad path.
    if (piece == "." || (last && piece.empty())) continue;
    if (piece == "..") {
      // There is nothing above the root, so climbing past it is an error.
      if (names.empty()) return Error::path_not_found;
      names.pop_back();
      continue;
    }
    names.push_back(short_name(charset, piece, last && wildcards == Wildcards::allowed));
    if (names.back().empty()) return last ? Error::file_not_found : Error::path_not_found;
  }

  path.rest.clear();
  // From C:\DOS, the name ..\bin\x.txt drops DOS and adds two names, which makes the rest
  // BIN\X.TXT.
  for (const std::string& each : names) path.rest += path.rest.empty() ? each : '\\' + each;
  if (!names.empty()) path.name = names.back();
  path.trailing_separator = !names.empty() && !text.empty() && pieces.back().empty();
  if (path.full().size() + path.trailing_separator > kLongestName) return Error::path_not_found;
  return path;
}

Result<Path> resolve(Kernel& kernel, FarPtr name, Wildcards wildcards) {
  // One byte more than allowed is read, so that a name that is too long can be told from one that
  // just fits.
  const std::string_view text = machine::text_at(name, kLongestName + 1);
  if (text.size() > kLongestName) return Error::path_not_found;
  return resolve(kernel, text, wildcards);
}

}  // namespace pc::dos
