// The numbers of the texts in QXL.MSG, and of their help in QXLH.MSG (see messages/), and what
// each message is for.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "machine/bytes.h"

namespace platform {

// clang-format off
enum class Message : u16 {
  // The pieces of a pop-up window.
  popup_scroll_line         = 1,
  // DrawPopupFrame asks for sixteen rows of this text. When it cannot be fetched the frame built
  // into popup_screen.cpp takes its place, so row 10 for the notices and row 12 for the close
  // choice have to suit both frames.
  popup_frame               = 2,
  // Shown in row 10 of a pop-up with help whose countdown began at 90, when 50 steps are left:
  // four seconds have passed and five remain.
  popup_closing_soon        = 3,
  // Written into row 10 at the first key other than Enter, and only in a pop-up with help whose
  // countdown is still running.
  popup_countdown_stopped   = 4,
  // Stands in row 12. It shares its column with the help choice, and the longer of the two is the
  // one centred, so a change in the length of either text can move both lines and the bar.
  popup_choice_close        = 5,
  // Stands in row 13, and is fetched only for a pop-up that was given a message number.
  popup_choice_help         = 6,
  // Drawn over 24 rows. DrawPopupFrame asks for at most 3 + 24 * 82 = 1971 bytes of it, so each
  // row has 80 characters and its line end.
  help_frame                = 7,
  // Covers the top border of a pop-up without help from column 0, so it has to bring the border's
  // box characters along. They are changed for a double-byte code page only if the text begins
  // with the frame's upper left corner.
  notice_top_line           = 36,
  // Centred in row 10 of a pop-up without help, the row in which one with help announces what its
  // countdown does.
  notice_hint               = 37,
  // Takes the place of a help text that cannot be fetched. It comes from the message file, so it
  // does not depend on the help file, and it needs a prefix with a colon as a help text does, or
  // the screen gives way to the notice about a corrupted file.
  no_help                   = 43,

  // The pieces of a log, and its failures.
  local_log_failed          = 29,
  remote_log_failed         = 30,
  both_logs_failed          = 31,
  log_restarted             = 38,
  log_banner_line           = 39,
  log_header                = 44,
  log_separator             = 45,
  // The C run time fills the five fields by position, so the order and the types in the text and
  // in the arguments must change together.
  error_header_with_codes   = 46,    // a format: component, module, primary, secondary, auxiliary
  error_header              = 47,    // a format: component, module

  // Start-up and configuration.
  config_path_too_long      = 12,
  // The table holds this row between log_banner_line, 39, and no_help, 43, because it goes by
  // number while this list goes by subject.
  bad_adapter               = 42,
  no_loader_line            = 48,
  bad_loader_line           = 49,
  loader_option_missing     = 50,
  // Goes to the logs without a window, unlike the adapter and loader messages around it, and
  // quotes the command line.
  wrong_program_directory   = 75,
  break_keys_failed         = 1326,
  // The seven messages from 1676 to 1682 pop up once for an installation. config_path_too_long has
  // the plain role pops_up and is not held back in that way.
  config_unreadable         = 1676,
  config_syntax_error       = 1677,
  config_unknown_key        = 1678,
  config_not_a_number       = 1679,
  config_out_of_range       = 1680,
  // Names the key where the four messages before it that concern a line give its number, since a
  // key that is absent has no line. config_bad_path names its key too.
  config_key_missing        = 1681,
  config_bad_path           = 1682,

  // Failures that any module can meet.
  out_of_memory             = 182,
  // The insert is the bare letter, such as "C", as it is for no_room_for_backup. A colon, if one
  // is wanted, has to stand in the text.
  disk_full                 = 183,
  file_error                = 184,
  unexpected_error          = 211,
  path_too_long             = 267,
  access_denied             = 268,
  // Distinct from disk_not_ready, 97. Neither has an insert, so the text of neither can name the
  // drive.
  drive_not_ready           = 342,

  // The network.
  network_error             = 167,
  server_lost               = 201,
  server_not_answering      = 209,
  server_denied_access      = 210,
  requester_failed          = 241,
  // The only message of this group with an insert, the workstation.
  requester_name_in_use     = 261,
  adapter_busy              = 262,
  no_netbios                = 263,
  attach_refused            = 264,
  netbios_table_full        = 265,

  // The end of a request.
  install_succeeded         = 221,
  remove_succeeded          = 222,
  execute_succeeded         = 223,
  // Takes no inserts, and nor does restart_failed, whereas the outcomes of install, remove and
  // execute requests name the request.
  restart_succeeded         = 224,
  // The four failures have the role ends_request just as the four successes do. A cause such as
  // disk_full is a message of its own with the role logged.
  install_failed            = 225,
  remove_failed             = 226,
  execute_failed            = 227,
  restart_failed            = 228,

  // The request file.
  request_file_unavailable  = 99,
  result_word_refused       = 219,
  install_type_refused      = 229,
  not_on_file_server        = 246,
  result_word_not_written   = 273,
  // Has no inserts, though its counterpart install_type_refused names the request, so a text
  // copied from that one would have marks that nothing fills.
  remove_type_refused       = 1327,

  // Target drives.
  disk_not_ready            = 97,
  target_unusable           = 154,
  no_room_for_backup        = 180,
  // The insert has its colon, "D:", as in target_is_removable and target_drive_invalid. A text
  // that added another would show two.
  target_is_remote          = 195,
  target_is_removable       = 196,
  target_drive_invalid      = 200,
  not_enough_space          = 1359,
  not_enough_space_to_undo  = 1361,

  // Packed files.
  bad_package               = 95,
  package_missing           = 127,
  file_in_use               = 145,
  // The first insert is either an entry or a packed file, so the wording has to fit both.
  bad_file_name             = 161,
  unpack_failed             = 250,
  package_not_found         = 266,

  // An entry's INSTALL section.
  key_missing               = 251,
  // This and the next two give key, section and packed file in the order of key_missing and add
  // the entry at the end, so the first three marks mean the same in all four texts.
  undefined_reference       = 254,
  value_too_long            = 255,
  too_many_references       = 256,
  // Names the section and the entry but not the key, as work_dir_not_absolute does.
  work_dir_not_found        = 257,
  work_dir_not_absolute     = 258,

  // Install programs.
  program_not_loaded        = 118,
  // Has the same inserts as program_failed, the program and its result. The two differ in their
  // number and text, not in their role.
  program_warning           = 197,
  // The error number follows the program and the entry, as in program_wrong_type.
  // program_not_found and program_in_use stop at the entry.
  program_start_failed      = 237,
  program_in_use            = 239,
  program_not_found         = 240,
  program_wrong_type        = 248,
  program_name_refused      = 249,
  program_made_no_progress  = 252,
  program_failed            = 253,
  program_path_not_found    = 260,
  runner_failed             = 281,
  // The ten messages from 1300 to 1309 take no inserts, so their texts cannot say which program is
  // meant.
  program_refused           = 1300,
  program_lacks_file        = 1301,
  program_not_allowed       = 1302,
  program_lacks_resource    = 1303,
  program_cannot_go_on      = 1304,
  program_file_error        = 1305,
  program_device_not_ready  = 1306,
  program_out_of_room       = 1307,
  program_called_wrongly    = 1308,
  program_system_fault      = 1309,

  // Execute and restart requests.
  restart_cancelled         = 141,
  restart_blocked           = 148,
  // The only message of this group that opens a window. Its insert may be one drive or two, and
  // the text has to read well with either.
  remove_diskette           = 217,
  execute_path_not_found    = 269,
  execute_not_found         = 287,
  // Names the request, unlike execute_path_not_found and execute_not_found.
  execute_not_runnable      = 1329,

  // Known to the undo and hand-off steps, though none of their outcomes leads to one.
  entry_file_unavailable    = 98,
  request_not_carried_out   = 112,
  entry_not_undone          = 119,
  entry_backup_unusable     = 122,
};
// clang-format on

// What a message is for, beside its text.
enum class Role : u8 {
  // The three messages about failed logs have this role as well, so role_of does not count them
  // among those to be logged.
  piece,         // of a window or a log, which shows it as it stands; most have the letter I
  format,        // a piece whose text is a format of the C run time, not a text with marks
  logged,        // to the message logs
  // Held by exactly eight rows, the success and the failure of install, remove, execute and
  // restart.
  ends_request,  // logged as the last word on a request
  pops_up,       // shown in a window, and logged unless it is only shown; QXLH.MSG has its help
  // Held by the configuration messages from 1676 to 1682 alone.
  pops_up_once,  // the same, but only once for an installation
};

// Ties a number to its role and its inserts. A new message needs a row here as well as an
// enumerator: without the row the code still compiles, but role_of answers none for it.
struct MessageRow {
  // The sort key. The check below the table stops the build when a number is not greater than the
  // one before it, so a row in the wrong place and a number used twice are both caught.
  Message message;
  // What role_of answers. The other members of the row play no part in the search except the
  // number.
  Role role;
  // What every posting gives as its inserts, in the order in which they fill the text's marks.
  // "entry" and "request" are the ten name parts of one; "drive" is a letter, "drive:" has its
  // colon. A posting may give more than these, which the text then leaves out.
  std::string_view inserts;
};

// One row for each message, in rising order, as in QXL.MSG.
// clang-format off
constexpr MessageRow kMessages[] = {
    // message                            role                 inserts
    {Message::popup_scroll_line,          Role::piece,         ""},
    {Message::popup_frame,                Role::piece,         ""},
    {Message::popup_closing_soon,         Role::piece,         ""},
    {Message::popup_countdown_stopped,    Role::piece,         ""},
    {Message::popup_choice_close,         Role::piece,         ""},
    {Message::popup_choice_help,          Role::piece,         ""},
    {Message::help_frame,                 Role::piece,         ""},
    {Message::config_path_too_long,       Role::pops_up,       "line number"},
    {Message::local_log_failed,           Role::piece,         ""},
    {Message::remote_log_failed,          Role::piece,         ""},
    {Message::both_logs_failed,           Role::piece,         ""},
    {Message::notice_top_line,            Role::piece,         ""},
    {Message::notice_hint,                Role::piece,         ""},
    {Message::log_restarted,              Role::piece,         ""},
    {Message::log_banner_line,            Role::piece,         ""},
    {Message::bad_adapter,                Role::pops_up,       ""},
    {Message::no_help,                    Role::piece,         ""},
    {Message::log_header,                 Role::piece,         ""},
    {Message::log_separator,              Role::piece,         ""},
    {Message::error_header_with_codes,    Role::format,        ""},
    {Message::error_header,               Role::format,        ""},
    {Message::no_loader_line,             Role::pops_up,       ""},
    {Message::bad_loader_line,            Role::pops_up,       ""},
    {Message::loader_option_missing,      Role::pops_up,       ""},
    {Message::wrong_program_directory,    Role::logged,        "command line"},
    {Message::bad_package,                Role::logged,        ""},
    {Message::disk_not_ready,             Role::logged,        ""},
    {Message::entry_file_unavailable,     Role::logged,        "entry"},
    {Message::request_file_unavailable,   Role::logged,        ""},
    {Message::request_not_carried_out,    Role::logged,        "request"},
    {Message::program_not_loaded,         Role::logged,        "program, entry"},
    {Message::entry_not_undone,           Role::logged,        "entry"},
    {Message::entry_backup_unusable,      Role::logged,        "entry"},
    {Message::package_missing,            Role::logged,        "entry"},
    {Message::restart_cancelled,          Role::logged,        "request"},
    {Message::file_in_use,                Role::logged,        "entry"},
    {Message::restart_blocked,            Role::logged,        ""},
    {Message::target_unusable,            Role::logged,        ""},
    {Message::bad_file_name,              Role::logged,        "entry or packed file, drive"},
    {Message::network_error,              Role::logged,        ""},
    {Message::no_room_for_backup,         Role::logged,        "drive"},
    {Message::out_of_memory,              Role::logged,        ""},
    {Message::disk_full,                  Role::logged,        "drive"},
    {Message::file_error,                 Role::logged,        ""},
    {Message::target_is_remote,           Role::logged,        "drive:"},
    {Message::target_is_removable,        Role::logged,        "drive:"},
    {Message::program_warning,            Role::logged,        "program, result"},
    {Message::target_drive_invalid,       Role::logged,        "drive:"},
    {Message::server_lost,                Role::logged,        ""},
    {Message::server_not_answering,       Role::logged,        ""},
    {Message::server_denied_access,       Role::logged,        ""},
    {Message::unexpected_error,           Role::logged,        ""},
    {Message::remove_diskette,            Role::pops_up,       "one drive: or both"},
    {Message::result_word_refused,        Role::logged,        ""},
    {Message::install_succeeded,          Role::ends_request,  "request"},
    {Message::remove_succeeded,           Role::ends_request,  "request"},
    {Message::execute_succeeded,          Role::ends_request,  "request"},
    {Message::restart_succeeded,          Role::ends_request,  ""},
    {Message::install_failed,             Role::ends_request,  "request"},
    {Message::remove_failed,              Role::ends_request,  "request"},
    {Message::execute_failed,             Role::ends_request,  "request"},
    {Message::restart_failed,             Role::ends_request,  ""},
    {Message::install_type_refused,       Role::logged,        "request"},
    {Message::program_start_failed,       Role::logged,        "program, entry, error number"},
    {Message::program_in_use,             Role::logged,        "program, entry"},
    {Message::program_not_found,          Role::logged,        "program, entry"},
    {Message::requester_failed,           Role::logged,        ""},
    {Message::not_on_file_server,         Role::logged,        "path"},
    {Message::program_wrong_type,         Role::logged,        "program, entry, error number"},
    {Message::program_name_refused,       Role::logged,        "program"},
    {Message::unpack_failed,              Role::logged,        "packed file"},
    {Message::key_missing,                Role::logged,        "key, section, packed file"},
    {Message::program_made_no_progress,   Role::logged,        "program, entry"},
    {Message::program_failed,             Role::logged,        "program, result"},
    {Message::undefined_reference,        Role::logged,        "key, section, packed file, entry"},
    {Message::value_too_long,             Role::logged,        "key, section, packed file, entry"},
    {Message::too_many_references,        Role::logged,        "key, section, packed file, entry"},
    {Message::work_dir_not_found,         Role::logged,        "section, entry"},
    {Message::work_dir_not_absolute,      Role::logged,        "section, entry"},
    {Message::program_path_not_found,     Role::logged,        "program, entry"},
    {Message::requester_name_in_use,      Role::logged,        "workstation"},
    {Message::adapter_busy,               Role::logged,        ""},
    {Message::no_netbios,                 Role::logged,        ""},
    {Message::attach_refused,             Role::logged,        ""},
    {Message::netbios_table_full,         Role::logged,        ""},
    {Message::package_not_found,          Role::logged,        "packed file"},
    {Message::path_too_long,              Role::logged,        ""},
    {Message::access_denied,              Role::logged,        ""},
    {Message::execute_path_not_found,     Role::logged,        ""},
    {Message::result_word_not_written,    Role::logged,        ""},
    {Message::runner_failed,              Role::logged,        ""},
    {Message::execute_not_found,          Role::logged,        ""},
    {Message::drive_not_ready,            Role::logged,        ""},
    {Message::program_refused,            Role::logged,        ""},
    {Message::program_lacks_file,         Role::logged,        ""},
    {Message::program_not_allowed,        Role::logged,        ""},
    {Message::program_lacks_resource,     Role::logged,        ""},
    {Message::program_cannot_go_on,       Role::logged,        ""},
    {Message::program_file_error,         Role::logged,        ""},
    {Message::program_device_not_ready,   Role::logged,        ""},
    {Message::program_out_of_room,        Role::logged,        ""},
    {Message::program_called_wrongly,     Role::logged,        ""},
    {Message::program_system_fault,       Role::logged,        ""},
    {Message::break_keys_failed,          Role::logged,        "workstation"},
    {Message::remove_type_refused,        Role::logged,        ""},
    {Message::execute_not_runnable,       Role::logged,        "request"},
    {Message::not_enough_space,           Role::logged,        "entry, workstation, drive:"},
    {Message::not_enough_space_to_undo,   Role::logged,        "entry, workstation, drive:"},
    {Message::config_unreadable,          Role::pops_up_once,  ""},
    {Message::config_syntax_error,        Role::pops_up_once,  "line number"},
    {Message::config_unknown_key,         Role::pops_up_once,  "line number"},
    {Message::config_not_a_number,        Role::pops_up_once,  "line number"},
    {Message::config_out_of_range,        Role::pops_up_once,  "line number"},
    {Message::config_key_missing,         Role::pops_up_once,  "key"},
    {Message::config_bad_path,            Role::pops_up_once,  "key"},
};
// clang-format on
static_assert(std::ranges::adjacent_find(kMessages, std::greater_equal{}, &MessageRow::message) ==
              std::end(kMessages));

// None for a number that is not ours.
constexpr std::optional<Role> role_of(Message message) {
  // A plain scan from the front, which would also work on an unsorted table and can run at compile
  // time.
  for (const MessageRow& row : kMessages) {
    // The first match is the only one, since the numbers rise strictly.
    if (row.message == message) return row.role;
  }
  // Reached for the gaps between the numbers, such as 13, and for kNoMessage, which is 0.
  return std::nullopt;
}

}  // namespace platform
