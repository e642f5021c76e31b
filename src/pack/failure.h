// How the packed-file service says what went wrong. It shows no message and writes no log.
#pragma once

#include "machine/errors.h"

namespace pack {

enum class Reason : u16 {
  none = 0,
  bad_request = 4,
  not_found = 11,       // the packed file, or a pack's prefix file
  file_error = 12,      // opening, reading, positioning, or a file's status
  write_failed = 13,    // into the packed file
  check_failed = 14,    // a size or a count, a drive query, or any other system error
  path_not_found = 16,  // also a file where a directory is to be made
  no_memory = 17,       // also a stream that decoded to nothing
  create_failed = 18,   // a target file
  close_failed = 19,    // also creating a temporary file
  delete_failed = 20,
  already_packed = 21,  // never reported: the pack passes such a file over
  invalid_drive = 23,   // system error 15
  access_denied = 24,   // copying the prefix file
  answer_too_small = 25,
  no_match = 26,   // an item of a pack list that must match
  bad_crc_b = 27,  // the extended attributes
  bad_crc_a = 28,  // the data
  no_name = 30,    // no packed file was named
  missing = 31,    // the packed file of an unpack, the change file of a backup
  record_unreadable = 32,
  cut_short = 33,        // a name is unreadable, or the file ends before its last entry
  damaged = 36,          // not a packed file, a damaged one, or one with an unsafe name
  no_more_entries = 40,  // the normal end of an enumeration
  answer_full = 41,
  entry_unreadable = 42,
  no_target = 43,  // none given and none stored, or one without a drive letter
  bad_name = 44,   // system error 206: not 8.3, or too long for DOS
  disk_full = 49,  // system error 112
};

// Which operation or step gave the reason.
enum class Detail : u16 {
  none = 0,
  prefix_missing = 1,
  pack_set_up = 2,  // also the final write-back
  pack_list = 3,
  pack_entry = 6,
  pack_walk = 7,
  pack_directory = 8,
  compressor = 12,
  query = 13,
  unpack = 14,
  list = 15,
  enumerate = 16,
  backup_list = 17,  // reading the change file for a backup
};

// All zero after a success. The system error is that of the DOS call that failed, if one did; a
// lost server (53, 65) always shows here, whatever the reason.
struct Failure {
  machine::Error system_error = machine::Error::none;
  Reason reason = Reason::none;
  Detail detail = Detail::none;

  explicit operator bool() const { return reason != Reason::none; }
  bool operator==(const Failure&) const = default;

  // The same failure as `step` reports it. A success stays all zero.
  Failure in(Detail step) const { return *this ? Failure{system_error, reason, step} : Failure{}; }
};

}  // namespace pack
