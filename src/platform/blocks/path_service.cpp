/*
 * Takes a path apart into drive, directory, name and extension, or puts one together from them.
 * Both ways run through `serve`, which signs the block and stores the result. A build first
 * qualifies the directory in a local string, then appends the parts one by one under a common
 * length limit, and writes `full_path` only when all of them fit.
 */
#include "dbcs/text.h"
#include "platform/blocks/frame.h"
#include "platform/blocks/path_block.h"
#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

constexpr std::size_t kPathLimit = 260;  // no path reaches it
constexpr u16 kNoName = 1;               // as the auxiliary word

Triple split_path(PathBlock& block) {
  const Result<std::string> path = canonical_name(block.full_path);
  if (!path) return {kBadParameter, path.error()};

  const std::string_view whole = *path;
  const std::string_view file = last_part(whole);
  // The last dot divides, so A.B.C gives the name A.B and the extension C. Without a dot the whole
  // last part is the name.
  const std::size_t dot = dbcs::find_last(file, '.');
  block.drive = (*path)[0];
  block.directory.fill(parent_path(whole));
  block.name.fill(file.substr(0, dot));
  block.extension.fill(dot == dbcs::npos ? "" : file.substr(dot + 1));
  return kOk;
}

// False when the path would grow too long. An empty part adds nothing.
bool append(std::string& path, char separator, std::string_view part) {
  if (part.empty()) return true;
  // The 1 is the separator. A path of 250 bytes takes a part of 8, which makes 259, but not one of
  // 9. A refused part leaves the path unchanged.
  if (path.size() + 1 + part.size() >= kPathLimit) return false;
  (path += separator) += part;
  return true;
}

char drive_for(const PathBlock& block) {
  const std::string_view directory = block.directory.view();
  if (is_drive_letter(block.drive)) return drive_letter(drive_number(block.drive));
  return has_drive(directory) ? drive_letter(drive_number(directory[0])) : current_drive();
}

// Leaves the block's directory in `path`, fully qualified and without a backslash at its end.
Triple qualify_directory(const PathBlock& block, std::string& path) {
  path = {drive_for(block), ':'};
  std::string_view directory = without_drive(block.directory.view());

  // A directory from the root loses its backslash because `append` puts one in. Any other is
  // relative, and the drive's current directory goes in front of it.
  if (directory.starts_with('\\')) {
    directory.remove_prefix(1);
  } else {
    const Result<std::string> current = current_directory(path[0]);
    if (!current) return {kBadParameter, current.error()};
    if (!append(path, '\\', std::string_view(*current).substr(kRootSize))) return kExhausted;
  }
  if (!append(path, '\\', directory)) return kExhausted;
  // Only the drive is left when the directory is the root. It must not reach `canonical_name`,
  // since to DOS a bare C: means the current directory of that drive.
  if (path.size() == kDriveSize) return kOk;

  const Result<std::string> canonical = canonical_name(path);
  if (!canonical) return {kBadParameter, canonical.error()};
  path = *canonical;
  if (dbcs::ends_with_backslash(path)) path.pop_back();
  return kOk;
}

Triple build_path(PathBlock& block) {
  if (block.name.view().empty()) return {kBadParameter, kNoName};
  std::string path;
  if (const Triple result = qualify_directory(block, path); failed(result.pair)) return result;

  if (block.build_option == PathBlock::BuildOption::replace_last_level) {
    // C:\A\B with the last level X becomes C:\A\X. A bare C: has no backslash to find, and the
    // minimum then keeps it whole.
    path.resize(std::min(path.size(), dbcs::find_last(path, '\\')));
    if (!append(path, '\\', block.last_level.view())) return kExhausted;
  }
  if (!append(path, '\\', block.name.view()) || !append(path, '.', block.extension.view())) {
    return kExhausted;
  }
  block.full_path = path;
  return kOk;
}

Triple work_on_path(PathBlock& block) {
  // The enumerations are plain words that a caller can set to any number, so both are checked
  // before either is used, the build option even for a split.
  if (block.operation > PathBlock::Operation::build ||
      block.build_option > PathBlock::BuildOption::replace_last_level) {
    return kBadParameter;
  }
  return block.operation == PathBlock::Operation::split ? split_path(block) : build_path(block);
}

template <std::size_t N>
void cut_at_blank(machine::Text<N>& field, std::size_t size) {
  // Cuts in place, at the first blank or at `size`, whichever comes first. `size` must be less
  // than N.
  field.chars[std::min(size, field.view().find(' '))] = '\0';
}

}  // namespace

void QXLCRPGA(PathBlock& block) { serve(block, "QXLCRPGA", work_on_path); }

void QXLCRPGA_padded(PathBlock& block) {
  cut_at_blank(block.name, machine::kStemSize);
  cut_at_blank(block.extension, machine::kExtensionSize);
  QXLCRPGA(block);
}

Pair PathBlock::build(char drive_name, std::string_view directory_name, std::string_view file_name,
                      std::string_view file_extension) {
  operation = Operation::build;
  build_option = BuildOption::plain;
  drive = drive_name;
  directory.fill(directory_name);
  name.fill(file_name);
  extension.fill(file_extension);
  QXLCRPGA_padded(*this);
  return result.pair;
}

}  // namespace platform
