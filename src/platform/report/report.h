// How a module reports: one call for one message, error record or pop-up.
//
//   set_component("QXLACPI2");
//   post(Message::some_failure, Insert::name_parts(parts), Insert::word(path));
//   post_error({.module = "QXLCSPF3", .action = "WRITE ON FILE", .values = file.result,
//               .text = path, .dump = image(file)});
//   post_error(RecordCode::block, {Piece::module("QXLCSPM0"), image(storage)});
//
// The calls go through the current report block and answer the pair of the message service, which
// has already made its own failures known. Only the component lasts from one report to the next.
#pragma once

#include <concepts>

#include "platform/report/message_service.h"

namespace platform {

// Makes `block` the current one; it must outlive the reports. Until then the platform's own is.
void SetReportBlock(ReportBlock& block);
// Goes back to the platform's own block, as at the start of a program.
void reset_report_block();

// Names the reporting module in the current block. LogError changes it too.
void set_component(std::string_view module);

// Writes a message to the message logs.
Pair post(Message message, std::vector<Insert> inserts);
Pair post(Message message, std::same_as<Insert> auto... inserts) {
  return post(message, std::vector<Insert>{std::move(inserts)...});
}

// The usual content of an error record.
struct ErrorRecord {
  // The widths of the text that are in use.
  static constexpr std::size_t kShortText = 76, kMediumText = 128, kLongText = 260;

  RecordCode code = RecordCode::standard;
  std::string_view module{};      // the one that failed; padded with blanks to 8
  std::string_view action{};      // padded with blanks to 16
  bool nul_after_action = false;  // some records end the action with a NUL, before the blanks
  Triple values{};
  std::string_view text{};
  std::size_t text_width = kShortText;
  char text_pad = ' ';
  Piece dump{};  // a block's image() or any other bytes
};

// Write a record to the error logs.
Pair post_error(const ErrorRecord& record);
Pair post_error(RecordCode code, std::vector<Piece> pieces);

// Logs a message whose inserts are the tab-separated parts of `parts`, each up to its first blank.
Pair LogMessage(Message message, std::string_view parts = {});

// For a name or a text of LogError that has nothing to say.
constexpr std::string_view kEightBlanks = "        ";

// Writes a standard record with a text of 260 characters, all its texts padded with NUL. The
// component becomes the first 8 characters of the base name of `source`, in upper case.
Pair LogError(std::string_view source, std::string_view module, std::string_view action,
              std::string_view text, Triple values);

// Shows a message for `seconds`, or with 0 until Enter is pressed. It is not logged.
Pair ShowPopup(u16 seconds, Message message, const std::vector<Insert>& inserts);

// A tab at the end starts no further part, and an empty text has none.
std::vector<std::string_view> SplitAtTabs(std::string_view text);
// What follows the last backslash, or the whole path.
std::string_view GetBaseName(std::string_view path);

// Defined for this module, though nothing in the system calls it.
// The drive and the first level of the program directory, in at most 15 characters.
std::string GetBaseDirName();

}  // namespace platform
