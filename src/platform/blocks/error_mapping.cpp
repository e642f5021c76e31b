/*
 * Translates DOS errors into the pairs that the block services answer. The table maps many errors
 * to one pair: file_not_found and no_more_files both become kNotFound, so the pair alone does not
 * tell which error it was. Whoever needs to know must keep the error beside the pair.
 */
#include "platform/blocks/pair.h"

namespace platform {
namespace {

using machine::Error;

struct Mapping {
  Error error;
  // Other code tests for these values. The find service in file_services.cpp turns kNotFound into
  // kNothingFound, so giving no_more_files another pair would change what an empty search answers.
  Pair pair;
};

// clang-format off
constexpr Mapping kMappings[] = {
    {Error::invalid_function,             kBadParameter},
    {Error::file_not_found,               kNotFound},
    {Error::path_not_found,               kPathNotFound},
    {Error::too_many_open_files,          kLimitReached},
    {Error::access_denied,                kAccessDenied},
    {Error::invalid_handle,               kBadParameter},
    {Error::memory_blocks_destroyed,      kMemoryDestroyed},
    {Error::not_enough_memory,            kExhausted},
    {Error::bad_format,                   kBadParameter},
    {Error::invalid_access,               kAccessDenied},
    {Error::invalid_data,                 kBadParameter},
    {Error::invalid_drive,                kBadParameter},
    {Error::not_same_device,              kBadParameter},
    {Error::no_more_files,                kNotFound},
    {Error::write_protected,              kAccessDenied},
    {Error::not_ready,                    kNotReady},
    {Error::sector_not_found,             kNotReady},
    {Error::sharing_violation,            kAccessDenied},
    {Error::lock_violation,               kAccessDenied},
    {Error::sharing_buffer_full,          kExhausted},
    {Error::network_path_not_found,       kNetworkError},
    {Error::network_access_denied,        kNetworkError},
    {Error::cannot_make,                  kLimitReached},
    {Error::invalid_parameter,            kBadParameter},
    {Error::drive_locked,                 kAccessDenied},
    {Error::buffer_too_small,             kExhausted},
    {Error::disk_full,                    kExhausted},
    {Error::invalid_name,                 kBadParameter},
    {Error::name_not_8_3,                 kBadParameter},

    // Numbers of the call layer's interface that none of its calls answers under DOS.
    {Error::too_many_semaphores,          kLimitReached},
    {Error::semaphore_owned,              kAccessDenied},
    {Error::semaphore_set,                kAccessDenied},
    {Error::too_many_semaphore_requests,  kLimitReached},
    {Error::semaphore_owner_ended,        kAccessDenied},
    {Error::semaphore_timed_out,          kTimedOut},
    {Error::procedure_not_found,          kNotFound},
    {Error::too_many_waiters,             kLimitReached},
    {Error::invalid_segment_number,       kBadParameter},
    {Error::invalid_ordinal,              kBadParameter},
    {Error::already_exists,               kAlreadyExists},
    {Error::invalid_flag_number,          kBadParameter},
    {Error::semaphore_not_found,          kNotFound},
    {Error::invalid_code_segment,         kBadParameter},
    {Error::invalid_stack_segment,        kBadParameter},
    {Error::invalid_module_type,          kBadParameter},
    {Error::program_marked_invalid,       kAccessConflict},
    {Error::bad_program_format,           kAccessConflict},
    {Error::data_segment_too_large,       kExhausted},
    {Error::invalid_minimum_allocation,   kBadParameter},
    {Error::link_from_invalid_ring,       kExhausted},
    {Error::invalid_segment_privilege,    kBadParameter},
    {Error::automatic_data_too_large,     kExhausted},
    {Error::invalid_process_id,           kBadParameter},
    {Error::invalid_priority_delta,       kBadParameter},
    {Error::invalid_priority_class,       kBadParameter},
    {Error::invalid_scope,                kBadParameter},
    {Error::invalid_thread_id,            kBadParameter},
};
// clang-format on

}  // namespace

// Looks the error up row by row. Error::none has no row, so success has to be sorted out before
// the call, or it would come back as kUnmappedError.
Pair QXLCSPER(Error error) {
  for (const Mapping& row : kMappings) {
    // The first matching row decides. The order of the rows is therefore free as long as an error
    // has one row, and a second row for the same error would have no effect.
    if (row.error == error) return row.pair;
  }
  // An error without a row still gets a pair, so a caller need not handle an empty answer.
  // Error::copy_failed is such a case, which is why the copy service picks its own pair before it
  // falls back on the general mapping.
  return kUnmappedError;
}

}  // namespace platform
