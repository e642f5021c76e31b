/*
 * Checks paths, looks up files and measures drives for the packing code, turning DOS errors into a
 * Failure with a Reason. drive_space falls back on find_file to learn why a query failed, and
 * check_free_space builds on drive_space. with_own_reason works on a finished Failure and changes
 * only its reason, never the error.
 */
#include "pack/shared.h"

#include "platform/runtime/text.h"

namespace pack {
namespace {

constexpr u64 kFullAt = 60000;  // free bytes

constexpr std::pair<Error, Reason> kOwnReasons[] = {
    {Error::name_not_8_3, Reason::bad_name},
    {Error::invalid_drive, Reason::invalid_drive},
    {Error::disk_full, Reason::disk_full},
};

}  // namespace

std::string as_directory(std::string_view path) { return platform::join_path(path, ""); }

bool is_dos_path(std::string_view path) {
  return path.size() <= kLongestPath && platform::CheckName83(path) == platform::NameForm::good;
}

platform::Result<platform::Entry> find_file(std::string_view path) {
  if (!is_dos_path(path)) return Error::name_not_8_3;
  platform::Search search(path, machine::attribute::kAnyFile);
  if (auto found = search.next()) return std::move(*found);
  return search.error();
}

bool is_absent(Error error) {
  return error == Error::file_not_found || error == Error::path_not_found ||
         error == Error::no_more_files;
}

platform::Result<platform::Allocation> drive_space(std::string_view path) {
  const std::size_t colon = path.rfind(':');
  // A colon at the very start has no letter before it, so such a path counts as lying on the
  // current drive.
  const bool has_letter = colon != std::string_view::npos && colon > 0;
  const char letter = has_letter ? path[colon - 1] : platform::current_drive();

  platform::Allocation space;
  if (const Error error = DosQFSInfo(platform::drive_number(letter), space); failed(error)) {
    // This call cannot tell a lost server from a wrong letter. A search can.
    const Error cause = find_file(letter + std::string(":\\*.*")).error();
    return is_network_failure(cause) ? cause : error;
  }
  return space;
}

Failure check_free_space(std::string_view path) {
  const auto space = drive_space(path);
  if (!space) return {space.error(), Reason::check_failed};
  // The first factor is widened so that the whole product is taken in 64 bits. With 512-byte
  // sectors and 4 of them to a unit, 29 free units give 59,392 bytes, which is full, and 30 give
  // 61,440, which is not.
  const u64 free = u64{space->bytes_per_sector} * space->sectors_per_unit * space->free_units;
  return free > kFullAt ? Failure{} : Failure{Error::disk_full, Reason::disk_full};
}

Failure with_own_reason(Failure failure) {
  for (const auto& [error, reason] : kOwnReasons) {
    if (failure.system_error == error) failure.reason = reason;
  }
  return failure;
}

}  // namespace pack
