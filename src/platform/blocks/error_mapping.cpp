#include "platform/blocks/pair.h"

namespace platform {
namespace {

using machine::Error;

struct Mapping {
  Error error;
  Pair pair;
};

// clang-format off
constexpr Mapping kMappings[] = {
    {Error::invalid_function,        kBadParameter},
    {Error::file_not_found,          kNotFound},
    {Error::path_not_found,          kPathNotFound},
    {Error::too_many_open_files,     kLimitReached},
    {Error::access_denied,           kAccessDenied},
    {Error::invalid_handle,          kBadParameter},
    {Error::memory_blocks_destroyed, kMemoryDestroyed},
    {Error::not_enough_memory,       kExhausted},
    {Error::bad_format,              kBadParameter},
    {Error::invalid_access,          kAccessDenied},
    {Error::invalid_data,            kBadParameter},
    {Error::invalid_drive,           kBadParameter},
    {Error::not_same_device,         kBadParameter},
    {Error::no_more_files,           kNotFound},
    {Error::write_protected,         kAccessDenied},
    {Error::not_ready,               kNotReady},
    {Error::sector_not_found,        kNotReady},
    {Error::sharing_violation,       kAccessDenied},
    {Error::lock_violation,          kAccessDenied},
    {Error::sharing_buffer_full,     kExhausted},
    {Error::network_path_not_found,  kNetworkError},
    {Error::network_access_denied,   kNetworkError},
    {Error::cannot_make,             kLimitReached},
    {Error::invalid_parameter,       kBadParameter},
    {Error::drive_locked,            kAccessDenied},
    {Error::buffer_too_small,        kExhausted},
    {Error::disk_full,               kExhausted},
    {Error::invalid_name,            kBadParameter},
    {Error::name_not_8_3,            kBadParameter},

    // Numbers of the call layer's interface that none of its calls answers under DOS.
    {Error{100}, kLimitReached},
    {Error{101}, kAccessDenied},
    {Error{102}, kAccessDenied},
    {Error{103}, kLimitReached},
    {Error{105}, kAccessDenied},
    {Error{121}, kTimedOut},
    {Error{127}, kNotFound},
    {Error{152}, kLimitReached},
    {Error{180}, kBadParameter},
    {Error{182}, kBadParameter},
    {Error{183}, kAlreadyExists},
    {Error{186}, kBadParameter},
    {Error{187}, kNotFound},
    {Error{188}, kBadParameter},
    {Error{189}, kBadParameter},
    {Error{190}, kBadParameter},
    {Error{192}, kAccessConflict},
    {Error{193}, kAccessConflict},
    {Error{194}, kExhausted},
    {Error{195}, kBadParameter},
    {Error{196}, kExhausted},
    {Error{198}, kBadParameter},
    {Error{199}, kExhausted},
    {Error{303}, kBadParameter},
    {Error{304}, kBadParameter},
    {Error{307}, kBadParameter},
    {Error{308}, kBadParameter},
    {Error{309}, kBadParameter},
};
// clang-format on

}  // namespace

Pair QXLCSPER(Error error) {
  for (const Mapping& row : kMappings) {
    if (row.error == error) return row.pair;
  }
  return kUnmappedError;
}

}  // namespace platform
