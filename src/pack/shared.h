// What several of the service's operations need: paths, look-ups, and the last word on a result.
#pragma once

#include <string>
#include <string_view>

#include "pack/failure.h"
#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"

namespace pack {

using machine::Error;

constexpr std::size_t kLongestPath = platform::path_limit::kWhole;
constexpr Failure kBadName{Error::name_not_8_3, Reason::bad_name};
constexpr Failure kDamaged{Error::none, Reason::damaged};

// The outcome of a DOS call: a success, or its error with `reason`.
inline Failure unless_done(Error error, Reason reason) {
  return failed(error) ? Failure{error, reason} : Failure{};
}

// With a backslash at its end, unless it is empty.
std::string as_directory(std::string_view path);
// Whether DOS can hold it: not too long, and 8.3.
bool is_dos_path(std::string_view path);

// The directory entry of a file; a directory is not found. name_not_8_3 unless it is a DOS path.
platform::Result<platform::Entry> find_file(std::string_view path);
// Whether a look-up's error says that there is no such thing, and not that DOS could not tell.
bool is_absent(Error error);

// The figures of the drive that `path` lies on; without a drive letter it is the current one. A
// failed query answers its own error, or that of a lost server.
platform::Result<platform::Allocation> drive_space(std::string_view path);
// A drive that is left with hardly any room counts as full. `path` is anything on it.
Failure check_free_space(std::string_view path);
// Three system errors have reasons of their own, whichever step met them.
Failure with_own_reason(Failure failure);

}  // namespace pack
