// Work on each of the files that a packed file lists: what deleting them and moving them share.
//
// Every failure has been reported by the time its pair is answered.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/blocks/pair.h"
#include "platform/calls/files.h"

namespace install {

// One module's routine, as its error records name it.
class FileWork {
 public:
  constexpr FileWork(std::string_view module, std::string_view routine)
      : module_(module), routine_(routine) {}

  // Hands `act` each listed path, relative to the packed file's root, until it fails. A failure of
  // the packed file itself is answered as control::MapQuery2Result has it.
  platform::Pair for_each(std::string_view packed_file,
                          const std::function<platform::Pair(std::string_view)>& act) const;

  enum class Wanted { file, directory };
  // kOk, kNothingFound, or kSevere, which a file in a directory's place is too.
  platform::Pair look_up(std::string_view path, Wanted wanted) const;

  platform::Pair clear_attributes(std::string_view path) const;
  // Deletes a file that is there, read-only or not.
  platform::Pair remove(std::string_view path) const;

  // kAccessDenied for a file that is protected or in use, and otherwise as unexpected().
  platform::Pair refused(std::string_view call, std::string_view path, machine::Error error) const;
  // kSevere.
  platform::Pair unexpected(std::string_view call, std::string_view path,
                            machine::Error error) const;

 private:
  std::string_view module_;
  std::string_view routine_;
};

// Nothing, and a message, when the path would be too long.
std::optional<std::string> listed_path(std::string_view directory, std::string_view name);

// Deletes the listed files from `directory`, and then the tree if that leaves it empty.
// kLimitReached for a path that is too long, or a directory that is none.
platform::Pair DelFileServDir(std::string_view packed_file, std::string_view directory);

// Removes the empty trees that unpacking into `directory` has left: that directory, or at the root
// of a drive the listed ones. kSevere, unreported, when the list cannot be read.
platform::Pair RemovePackedDirs(std::string_view packed_file, std::string_view directory);

}  // namespace install
