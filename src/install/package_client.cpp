/*
 * Puts single requests to the packed-file service and turns a failure into the pair that the steps
 * understand, with the system error beside it. Query, list and unpack share MapServiceFailure;
 * backup has a mapping of its own, because the same reason can mean another pair there. Both look
 * at the system error for a lost server before they look at the reason.
 */
#include "install/package_client.h"

#include "control/directories.h"
#include "pack/service.h"

namespace install {
using namespace platform;
using machine::Error;
using pack::Reason;
namespace {

// The service gives neither this reason nor 34, which the backup's mapping holds. Both mappings
// are defined with them all the same, so they keep their rows.
constexpr Reason kTargetInUse{50};

struct ReasonMeaning {
  Reason reason;
  Pair pair;
};

// clang-format off
constexpr ReasonMeaning kReasons[] = {
    {Reason::not_found,        kBadPackedFile},
    {Reason::path_not_found,   kBadPackedFile},
    {Reason::missing,          kBadPackedFile},
    {Reason::file_error,       kFailed},
    {Reason::write_failed,     kFailed},
    {Reason::create_failed,    kFailed},
    {Reason::close_failed,     kFailed},
    {Reason::delete_failed,    kFailed},
    {Reason::already_packed,   kFailed},
    {Reason::access_denied,    kFailed},
    {Reason::answer_too_small, kFailed},
    {Reason::no_match,         kFailed},
    {Reason::damaged,          kNotFound},
    {Reason::bad_name,         kBadTarget},
    {Reason::disk_full,        kExhausted},
    {kTargetInUse,             kTargetRefused},
};

// A row written with one pair uses it for both cases: not_found is kIoFailure either way, while
// file_error is kIoFailure in general and kAccessConflict for the change file.
struct BackupMeaning {
  Reason reason;
  Pair pair;
  Pair in_change_file = pair;  // when it was the change file that could not be read
};

constexpr BackupMeaning kBackupReasons[] = {
    {Reason::not_found,        kIoFailure},
    {Reason::write_failed,     kIoFailure},
    {Reason::create_failed,    kIoFailure},
    {Reason::close_failed,     kIoFailure},
    {Reason::delete_failed,    kIoFailure},
    {Reason::cut_short,        kIoFailure},
    {Reason{34},               kIoFailure},
    {Reason::file_error,       kIoFailure,     kAccessConflict},
    {Reason::damaged,          kUnmappedError, kWrongBlock},
    {Reason::entry_unreadable, kUnmappedError, kWrongBlock},
    {kTargetInUse,             kTargetRefused},
};
// clang-format on

Pair map_backup_failure(const pack::Failure& failure) {
  // The system error outranks the reason: write_failed with disk_full gives kExhausted, not the
  // kIoFailure of its row.
  if (is_server_lost(failure.system_error)) return kNetworkError;
  if (failure.system_error == Error::disk_full) return kExhausted;
  if (failure.system_error == Error::name_not_8_3) return kFailed;
  for (const BackupMeaning& row : kBackupReasons) {
    if (row.reason != failure.reason) continue;
    return failure.detail == pack::Detail::backup_list ? row.in_change_file : row.pair;
  }
  return kUnmappedError;
}

}  // namespace

Triple MapServiceFailure(const pack::Failure& failure) {
  const Error error = failure.system_error;
  if (is_server_lost(error)) return {kNetworkError, error};
  for (const ReasonMeaning& row : kReasons) {
    if (row.reason == failure.reason) return {row.pair, error};
  }
  // A reason without a row lands here, such as cut_short, which only the backup table holds.
  return {kSevere, error};
}

// Two calls are needed: the query tells whether the file is packed and how large its listing is,
// and that size is the buffer length of the second. The table is written only when both succeed,
// so after a failure the caller still has its old contents.
Triple ReadParameterTable(std::string_view packed_file, std::string& table) {
  pack::QueryParameters query{.packed_file = packed_file};
  if (const pack::Failure failure = pack::ask(pack::function::kQuery, query)) {
    return MapServiceFailure(failure);
  }
  if (query.answer.mark != pack::QueryAnswer::kPacked) return kNotFound;

  pack::ListParameters list{.packed_file = packed_file, .buffer_length = query.answer.listing_size};
  if (const pack::Failure failure = pack::ask(pack::function::kList, list)) {
    return MapServiceFailure(failure);
  }
  table = std::move(list.listing.parameter_table);
  return kOk;
}

Triple UnpackPackedFile(std::string_view packed_file, std::string_view target) {
  pack::UnpackParameters unpack{.packed_file = packed_file, .target = target};
  const pack::Failure failure = pack::ask(pack::function::kUnpack, unpack);
  if (!failure) return kOk;
  // The failure is already held, so this clean-up cannot replace the reason that the caller gets.
  control::RemoveEmptyTree(target);
  return MapServiceFailure(failure);
}

Triple QXLACCBI(std::string_view change_file, std::string_view backup_file,
                std::string_view target) {
  pack::BackupParameters backup{change_file, backup_file, target};
  const pack::Failure failure = pack::ask(pack::function::kBackup, backup);
  return failure ? Triple{map_backup_failure(failure), failure.system_error} : kOk;
}

}  // namespace install
