// The error numbers of DOS, and those that the call layer and the server add in the same series.
#pragma once

#include "machine/bytes.h"

namespace machine {

enum class Error : u16 {
  none = 0,
  invalid_function = 1,
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  invalid_handle = 6,
  memory_blocks_destroyed = 7,
  not_enough_memory = 8,
  invalid_block = 9,
  bad_environment = 10,
  bad_format = 11,
  invalid_access = 12,
  invalid_data = 13,
  invalid_drive = 15,
  current_directory = 16,
  not_same_device = 17,
  no_more_files = 18,

  // Critical errors: the code that interrupt 24h is given, plus 19.
  write_protected = 19,
  not_ready = 21,
  seek_error = 25,
  unknown_medium = 26,
  sector_not_found = 27,
  write_fault = 29,
  read_fault = 30,
  general_failure = 31,

  sharing_violation = 32,
  lock_violation = 33,
  sharing_buffer_full = 36,
  not_supported = 50,
  network_path_not_found = 53,  // the session has ended
  unexpected_network_error = 59,
  network_access_denied = 65,  // also a time-out, and a session that is gone
  file_exists = 80,
  cannot_make = 82,
  failed_on_critical_error = 83,
  already_assigned = 85,
  invalid_parameter = 87,

  // Never answered by DOS itself.
  disk_changed = 107,
  drive_locked = 108,
  open_failed = 110,
  buffer_too_small = 111,
  disk_full = 112,
  invalid_name = 123,
  invalid_level = 124,
  name_not_8_3 = 206,
  invalid_signal = 209,
  copy_failed = 266,
  bad_directory = 267,
  message_too_long = 316,
  message_not_found = 317,
  invalid_wait_flag = 375,
  code_page_list_too_long = 473,

  // Numbers of the call layer's interface that none of its calls answers under DOS: its
  // semaphores, processes and program loader have no counterpart here. Only the mapping of errors
  // to pairs, and the meaning of the code that an install program ends with, know them.
  no_process_slots = 89,
  too_many_semaphores = 100,
  semaphore_owned = 101,
  semaphore_set = 102,
  too_many_semaphore_requests = 103,
  semaphore_owner_ended = 105,
  semaphore_timed_out = 121,
  procedure_not_found = 127,
  too_many_waiters = 152,
  invalid_segment_number = 180,
  invalid_ordinal = 182,
  already_exists = 183,
  invalid_flag_number = 186,
  semaphore_not_found = 187,
  invalid_code_segment = 188,
  invalid_stack_segment = 189,
  invalid_module_type = 190,
  program_marked_invalid = 192,
  bad_program_format = 193,
  data_segment_too_large = 194,
  invalid_minimum_allocation = 195,
  link_from_invalid_ring = 196,
  invalid_segment_privilege = 198,
  automatic_data_too_large = 199,
  invalid_process_id = 303,
  invalid_priority_delta = 304,
  invalid_priority_class = 307,
  invalid_scope = 308,
  invalid_thread_id = 309,
};

constexpr bool failed(Error error) { return error != Error::none; }

// The network's failures come in two sets, for two rules.
//
// The server is lost when its session has ended or is gone. A request that meets that waits for
// the next run, which starts a new session. This is the rule of the search for the oldest request,
// of the clients of the packed-file service and of the mapping of the service's failures.
//
// A network failure is any of the three that the transport gives: those two, and an unexpected
// error, such as a reply that makes no sense. The packed-file service carries the error of every
// network failure up to its caller, whichever step met it; and an install program that ends with
// one of these codes has met a failure of the network, not one of its own.
constexpr bool is_server_lost(Error error) {
  return error == Error::network_path_not_found || error == Error::network_access_denied;
}
constexpr bool is_network_failure(Error error) {
  return is_server_lost(error) || error == Error::unexpected_network_error;
}

}  // namespace machine
