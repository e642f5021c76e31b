// The request file, byte for byte: one unit of work that the server leaves for a workstation.
//
//   CMFnnnnn.CLI   RequestHeader, a ProgramRecord (execute requests only), then the entries
//   CMFnnnnn.END   the copy that tells the server how the request ended
//   CMFnnnnn.ERR   the name that the file is given when the agent cannot work with it
//
// The server writes the whole file. The agent writes back only the state area, the alert area, the
// backup mark and the program's result, in place, so that any later run can take the request up.
// Entries are counted from 0 here.
#pragma once

#include <cstddef>
#include <optional>

#include "machine/bytes.h"

namespace control {

using machine::be16;
using machine::le16;
using machine::le32;
using machine::Text;
using machine::Unused;

constexpr std::size_t kMaxEntries = 7;

// A name of up to ten blank-filled parts of 16 characters. Messages show them joined by dots.
using NameParts = Text<160>;
constexpr std::size_t kNamePartSize = 16;

// A byte or word that means yes at exactly 1.
template <class Storage>
struct Switch {
  Storage value;

  Switch() = default;
  constexpr Switch(bool on) : value(on) {}
  constexpr operator bool() const { return value == 1; }
};
using Flag = Switch<u8>;
using FlagWord = Switch<le16>;

// --- What the server asks for ---

enum class Kind { install, remove, execute, restart };

enum class BackupMode : u8 {
  required = 0x10,
  attempted = 0x20,  // the install goes on without a backup that fails
  none = 0x30,
};
enum class BackupDisposal : u8 { discard = 0x10, discard_too = 0x20, keep = 0x30 };
enum class TargetSide : u8 { file_server = 0x10, workstation = 0x20 };
enum class LocalTarget : u8 {
  given = 0x20,
  implied = 0x30,  // the space check turns this into `given`, in memory
};

struct KindArea {
  Unused<2> unused_0;
  FlagWord execute;
  FlagWord restart;
  Unused<6> unused_6;
  FlagWord install;
  FlagWord remove;
  Unused<18> unused_16;
  BackupMode backup_mode;
  Unused<2> unused_35;
  BackupDisposal backup_disposal;
  Unused<1> unused_38;
  TargetSide target_side;
  LocalTarget local_target;
  Unused<986> unused_41;
  Text<253> parameters;  // of an execute request, blank-filled
  Unused<78> unused_1280;

  // Should several words be set, the first in this order decides.
  constexpr std::optional<Kind> kind() const {
    if (install) return Kind::install;
    if (remove) return Kind::remove;
    if (execute) return Kind::execute;
    if (restart) return Kind::restart;
    return std::nullopt;
  }
  constexpr bool discards_backup() const {
    return backup_disposal == BackupDisposal::discard ||
           backup_disposal == BackupDisposal::discard_too;
  }
};
static_assert(sizeof(KindArea) == 1358 && offsetof(KindArea, backup_mode) == 0x22 &&
              offsetof(KindArea, local_target) == 0x28 && offsetof(KindArea, parameters) == 1027);

// --- How far the agent has come ---

// The values of the state word, for each kind. The server writes the first of each list.
// clang-format off
namespace install_state {
enum : u16 { check_space = 5, install_entries = 6, back_up = 7, restore = 8, discard_backup = 9,
             run_programs = 10, final_status = 11, close_out = 12 };
}
namespace remove_state {
enum : u16 { undo = 2, delete_packed_files = 3, final_status = 4, close_out = 5 };
}
namespace execute_state {
enum : u16 { start = 2, run_program = 3, final_status = 4, close_out = 5 };
}
namespace restart_state {
enum : u16 { check_diskettes = 3, end_run = 5, final_status = 7, close_out = 8 };
}
// clang-format on

enum class Answer : char { unset = 0, yes = 'Y', no = 'N' };

enum class SpaceStatus : u8 {
  enough = 0x10,
  not_enough = 0x20,
  unchecked = 0x30,  // from the server: make no check; any other value asks for one
};

struct StateArea {
  le16 state;
  Unused<2> unused_2;
  Answer backup_taken;  // the server starts an install with `no`
  Answer restored;
  Answer backup_discarded;
  Flag failed;
  Unused<2> unused_8;
  Flag name_file_in_records;  // error records of an install's write-back name the request file
  Unused<2> unused_11;
  Flag backup_incomplete;  // the restore then only deletes the backup files
  Unused<76> unused_14;
  le16 result_word[kMaxEntries];  // the conversation with each entry's install program
  Flag selected[kMaxEntries];
  Flag program_ran[kMaxEntries];
  Unused<74> unused_118;
  Flag cancelled;  // set by the server: a restart request is to end at once, as failed
  Flag failed_severely;
  SpaceStatus space;
  Unused<1> unused_195;
  Flag final_status_written;
  Unused<1> unused_197;

  // Also after a failure that was not rolled back.
  constexpr bool keeps_backup() const {
    return backup_taken == Answer::yes && backup_discarded != Answer::yes &&
           restored != Answer::yes;
  }
};
static_assert(sizeof(StateArea) == 198 && offsetof(StateArea, backup_incomplete) == 13 &&
              offsetof(StateArea, result_word) == 90 && offsetof(StateArea, selected) == 104 &&
              offsetof(StateArea, program_ran) == 111 && offsetof(StateArea, cancelled) == 192);

// Why a request failed; control/alerts.h lists the values.
struct AlertArea {
  FlagWord raised;
  be16 type;
  be16 detail;
  le16 qualifier;  // the agent only ever clears it
  Unused<848> unused_8;
  NameParts name;  // of the entry or the request that the alert is about
  Unused<253> unused_1016;
};
static_assert(sizeof(AlertArea) == 1269 && offsetof(AlertArea, name) == 856);

// --- The file ---

struct RequestHeader {
  Unused<2> unused_0;
  Text<260> file_server_path;  // the server's own name for FILESERV, with which its paths begin
  KindArea kind;
  NameParts name;
  Unused<56> unused_1780;
  StateArea state;
  Unused<56> unused_2034;
  u8 backup_mark;  // for the server; cleared when an install begins its backup
  Unused<3709> unused_2091;
  AlertArea alert;
  Unused<3> unused_7069;
  le16 entry_count;
  le32 first_entry_offset;
  Unused<8> unused_7078;
};
static_assert(sizeof(RequestHeader) == 7086 && offsetof(RequestHeader, name) == 1620 &&
              offsetof(RequestHeader, state) == 1836 &&
              offsetof(RequestHeader, backup_mark) == 2090 &&
              offsetof(RequestHeader, alert) == 5800 &&
              offsetof(RequestHeader, entry_count) == 7072);

// Directly behind the header of an execute request.
struct ProgramRecord {
  Text<260> program;
  Unused<4> unused_260;
  be16 result;
  FlagWord run_batch_file;  // the program's extension is to be replaced by BAT
  Unused<16> unused_268;
};
static_assert(sizeof(ProgramRecord) == 284 && offsetof(ProgramRecord, result) == 264);
constexpr u32 kProgramRecordOffset = sizeof(RequestHeader);

// The values of Entry::install_kind, to be compared with its whole().
namespace install_kind {
constexpr std::string_view kUnpack = "    ";     // install: unpack the change file
constexpr std::string_view kTrial = "ITRL";      // a product in its trial directory
constexpr std::string_view kInstalled = "IRU ";  // remove: unpack the backup
constexpr std::string_view kInstalledToo = "IRA ";
}  // namespace install_kind

enum class EntryType : char { package = 'P', refused = 'T' };

// The paths end with a NUL or are blank-filled.
struct Entry {
  Text<4> install_kind;
  Unused<28> unused_4;
  NameParts name;
  le16 size_low;
  Text<260> change_file;
  Text<76> packed_file;  // the backup, or the list of a trial product's files
  Unused<1> unused_530;
  EntryType type;
  Unused<4> unused_532;
  le16 size_high;
  Unused<186> unused_538;
  Text<260> local_target;
  Unused<260> unused_984;
  Text<260> file_server_target;
  Unused<10> unused_1504;

  constexpr u32 kilobytes() const { return u32{size_high} << 16 | size_low; }
  constexpr void set_kilobytes(u32 size) { size_high = u16(size >> 16), size_low = u16(size); }
};
static_assert(sizeof(Entry) == 1514 && offsetof(Entry, packed_file) == 454 &&
              offsetof(Entry, size_high) == 536 && offsetof(Entry, local_target) == 724 &&
              offsetof(Entry, file_server_target) == 1244);

// QORSKVR2.CCK, beside the request files: the request that the next run takes up first.
struct Checkpoint {
  Unused<2> unused_0;
  Text<12> request;  // such as CMF00001.CLI; all zeros for none
};
static_assert(sizeof(Checkpoint) == 14);

}  // namespace control
