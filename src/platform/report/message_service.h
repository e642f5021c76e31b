// The message service, through which everything is logged and shown. Modules reach it through the
// one-line calls of report.h.
#pragma once

#include <string>
#include <vector>

#include "platform/report/insert.h"
#include "platform/report/messages.h"

namespace platform {

// Says which of an error record's pieces are printed as its return codes.
enum class RecordCode {
  standard,  // "0001": the third to the fifth
  extended,  // "0002": the fifth to the seventh
  block,     // "0004": none
};

struct ReportBlock {
  static constexpr std::string_view kIdentifier = "QXLCR0HB";
  static constexpr u16 kSize = 140;
  static constexpr std::size_t kMaxInserts = 9;  // and pieces; further ones are left out

  enum class Type : char {
    error_record = 'E',
    fetch = 'F',  // the text into `reply`, cut to `reply_size` less one
    log = 'M',
    standard_output = 'O',
    standard_error = 'S',
    popup_and_log = 'P',
    popup_until_enter = 'R',  // and the text into `reply`
    popup_of_text = 'U',      // shows `text` for `seconds`
    timed_popup = 'Z',        // shows the message for `seconds`
  };

  BlockHeader header{kIdentifier, kSize};
  Triple result;
  ModuleName component{};  // the module that reports; the service turns it into upper case
  RecordCode code = RecordCode::standard;
  Type type{};
  Message message{};
  std::vector<Insert> inserts;
  std::vector<Piece> pieces;  // of an error record, which holds their first 488 bytes
  std::string reply;
  u16 reply_size = 0;
  std::string text;
  u16 seconds = 0;
};

// Carries the request out, and acquires the configuration record if nobody has yet. A log that
// cannot be written is made known by a pop-up and, for a message, by kLocalLogFailed,
// kRemoteLogFailed or kBothLogsFailed. Without a message file there is a pop-up and kOk.
void QXLCRPH0(ReportBlock& request);

}  // namespace platform
