// The numbers of the texts in QXL.MSG, and of their help in QXLH.MSG (see messages/).
//
// The comment after each name lists the inserts in the order in which they fill the text. One in
// [brackets] is given by some callers only, and the text reads well without it.
// "entry" and "request" are the ten name parts of one; "drive" is a letter, "drive:" has its colon.
#pragma once

#include "machine/bytes.h"

namespace platform {

// clang-format off
enum class Message : u16 {
  // The pieces of a pop-up window.
  popup_scroll_line         = 1,
  popup_frame               = 2,
  popup_closing_soon        = 3,
  popup_countdown_stopped   = 4,
  popup_choice_close        = 5,
  popup_choice_help         = 6,
  help_frame                = 7,
  notice_top_line           = 36,
  notice_hint               = 37,
  no_help                   = 43,

  // The pieces of a log, and its failures.
  local_log_failed          = 29,
  remote_log_failed         = 30,
  both_logs_failed          = 31,
  log_restarted             = 38,
  log_banner_line           = 39,
  log_header                = 44,
  log_separator             = 45,
  error_header_with_codes   = 46,    // a format: component, module, primary, secondary, auxiliary
  error_header              = 47,    // a format: component, module

  // Start-up and configuration.
  config_path_too_long      = 12,    // line number; pops up
  bad_adapter               = 42,    // pops up
  no_loader_line            = 48,    // pops up
  bad_loader_line           = 49,    // pops up
  loader_option_missing     = 50,    // pops up
  wrong_program_directory   = 75,    // command line
  break_keys_failed         = 1326,  // workstation
  config_unreadable         = 1676,  // pops up
  config_syntax_error       = 1677,  // line number; pops up
  config_unknown_key        = 1678,  // line number; pops up
  config_not_a_number       = 1679,  // line number; pops up
  config_out_of_range       = 1680,  // line number; pops up
  config_key_missing        = 1681,  // key; pops up
  config_bad_path           = 1682,  // key; pops up

  // Failures that any module can meet.
  out_of_memory             = 182,
  disk_full                 = 183,   // drive
  file_error                = 184,   // [entry]
  unexpected_error          = 211,   // [module]
  path_too_long             = 267,
  access_denied             = 268,   // [path]
  drive_not_ready           = 342,   // [drive]

  // The network.
  network_error             = 167,   // [entry]
  server_lost               = 201,   // [entry]
  server_not_answering      = 209,
  server_denied_access      = 210,
  requester_failed          = 241,
  requester_name_in_use     = 261,   // workstation
  adapter_busy              = 262,
  no_netbios                = 263,
  attach_refused            = 264,
  netbios_table_full        = 265,

  // The end of a request.
  install_succeeded         = 221,   // request
  remove_succeeded          = 222,   // request
  execute_succeeded         = 223,   // request
  restart_succeeded         = 224,
  install_failed            = 225,   // request
  remove_failed             = 226,   // request
  execute_failed            = 227,   // request
  restart_failed            = 228,

  // The request file.
  request_file_unavailable  = 99,    // [request]
  result_word_refused       = 219,
  install_type_refused      = 229,   // request
  not_on_file_server        = 246,   // [path]
  result_word_not_written   = 273,
  remove_type_refused       = 1327,

  // Target drives.
  disk_not_ready            = 97,    // [entry]
  target_unusable           = 154,   // drive
  no_room_for_backup        = 180,   // drive
  target_is_remote          = 195,   // drive:
  target_is_removable       = 196,   // drive:
  target_drive_invalid      = 200,   // drive:
  not_enough_space          = 1359,  // entry, workstation, drive:
  not_enough_space_to_undo  = 1361,  // entry, workstation, drive:

  // Packed files.
  bad_package               = 95,
  package_missing           = 127,   // entry
  file_in_use               = 145,   // entry, [text]
  bad_file_name             = 161,   // entry or packed file, drive
  unpack_failed             = 250,   // packed file
  package_not_found         = 266,   // [packed file]

  // An entry's INSTALL section.
  key_missing               = 251,   // key, section, packed file
  undefined_reference       = 254,   // key, section, packed file, entry
  value_too_long            = 255,   // key, section, packed file, entry
  too_many_references       = 256,   // key, section, packed file, entry
  work_dir_not_found        = 257,   // section, entry
  work_dir_not_absolute     = 258,   // section, entry

  // Install programs.
  program_not_loaded        = 118,   // program, entry
  program_warning           = 197,   // program, result
  program_start_failed      = 237,   // program, entry, error number
  program_in_use            = 239,   // program, entry
  program_not_found         = 240,   // program, entry
  program_wrong_type        = 248,   // program, entry, error number
  program_name_refused      = 249,   // program
  program_made_no_progress  = 252,   // program, entry
  program_failed            = 253,   // program, result
  program_path_not_found    = 260,   // program, entry
  runner_failed             = 281,
  program_result_0800       = 1300,
  program_result_0804       = 1301,
  program_result_0808       = 1302,
  program_result_0812       = 1303,
  program_result_0816       = 1304,
  program_result_1200       = 1305,
  program_result_1204       = 1306,
  program_result_1208       = 1307,
  program_result_1600       = 1308,
  program_result_1604       = 1309,

  // Execute and restart requests.
  restart_cancelled         = 141,   // request
  restart_blocked           = 148,
  remove_diskette           = 217,   // one drive: or both; pops up
  execute_path_not_found    = 269,
  execute_not_found         = 287,
  execute_not_runnable      = 1329,  // request

  // Known to the undo and hand-off steps, though none of their outcomes leads to one.
  entry_file_unavailable    = 98,    // entry
  request_not_carried_out   = 112,   // request
  entry_not_undone          = 119,   // entry
  entry_backup_unusable     = 122,   // entry
};
// clang-format on

}  // namespace platform
