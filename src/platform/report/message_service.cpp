#include "platform/report/message_service.h"

#include "dbcs/text.h"
#include "platform/config/configuration.h"
#include "platform/report/error_report.h"
#include "platform/report/log.h"
#include "platform/report/message_file.h"
#include "platform/report/popup.h"

namespace platform {
namespace {

using Type = ReportBlock::Type;

constexpr std::string_view kModule = "QXLCRPH0";
constexpr std::size_t kMaxRecordData = 488;

struct CodeRow {
  std::string_view digits;
  std::optional<std::size_t> primary;  // the piece that holds it; the other two codes follow
};
constexpr CodeRow kRecordCodes[] = {
    // in the order of RecordCode
    {"0001", 2},
    {"0002", 4},
    {"0004", std::nullopt},
};

// The pieces before the first empty one.
std::span<const Piece> pieces_of(const ReportBlock& request) {
  const std::size_t limit = std::min(request.pieces.size(), ReportBlock::kMaxInserts);
  std::size_t count = 0;
  while (count < limit && !request.pieces[count].bytes.empty()) ++count;
  return std::span(request.pieces).first(count);
}

std::optional<Triple> return_codes(std::span<const Piece> pieces,
                                   std::optional<std::size_t> first) {
  if (!first || *first >= pieces.size()) return std::nullopt;
  const auto value = [&](std::size_t index) -> u16 {
    if (index >= pieces.size()) return 0;
    return machine::word(pieces[index].bytes[1], pieces[index].bytes[0]);
  };
  return Triple{{value(*first), value(*first + 1)}, value(*first + 2)};
}

// "QXL0211E:(E) text" becomes "QXL0211E:text".
std::string without_severity(std::string text) {
  constexpr std::size_t kAt = kMessagePrefixSize;
  if (text.size() > kAt + 2 && text[kAt] == '(' && text[kAt + 2] == ')') text.erase(kAt, 4);
  return text;
}

// One request while it is carried out. Reading the configuration may post others in the middle of
// it, so nothing here is static.
class Service {
 public:
  explicit Service(ReportBlock& request) : request_(request) {}

  void run() {
    request_.result = kOk;
    dbcs::make_upper(request_.component.chars);
    if (!acquire_configuration()) return;
    if (request_.header.identifier.whole() != ReportBlock::kIdentifier) {
      fail(kWrongBlock, "InvalidBlockIdentificationName");
    } else if (request_.type == Type::error_record) {
      write_error_record();
    } else if (request_.type == Type::popup_of_text) {
      PopupWindow(request_.seconds * kStepsPerSecond, request_.text, kNoMessage, files_);
    } else if (const std::optional<std::string> text = fetch()) {
      deliver(*text);
    }
  }

 private:
  bool acquire_configuration() {
    PathBlock block;
    block.caller.fill(kModule);
    block.full_path = program_directory_;
    QXLCRPG6(block);
    if (failed(block.result.pair)) {
      error_logs_.local = base_ + '\\' + std::string(kErrorLogName);
      fail({kUnmappedError, block.result.auxiliary}, "QXLCRPG6");
      return false;
    }

    const CUST_TBL& configuration = *block.configuration;
    message_logs_.local = configuration.message_log;
    error_logs_.local = configuration.error_log;
    if (!configuration.reqreply_drive.empty()) {
      const std::string directory = configuration.reqreply_drive + "\\LOG";
      message_logs_.remote = directory + '\\' + std::string(kMessageLogName);
      error_logs_.remote = directory + '\\' + std::string(kErrorLogName);
      DosMkDir(directory);
    }
    return true;
  }

  std::optional<std::string> fetch() {
    const std::size_t count = std::min(request_.inserts.size(), ReportBlock::kMaxInserts);
    const auto inserts = Convert_MsgVar(std::span(request_.inserts).first(count));
    if (!inserts) {
      fail(kBadParameter, "Convert_MsgVar");
      return std::nullopt;
    }
    Result<std::string> text =
        DosGetMessage(files_.messages, request_.message, kMaxMessageSize, *inserts);
    if (text) return std::move(*text);
    if (text.error() == Error::file_not_found) {
      PopupWindow(kNoticeCountdown, "(E) Message File QXL.MSG cannot be found.", kNoMessage,
                  files_);
    } else {
      fail({kUnmappedError, text.error()}, "DosGetMessage");
    }
    return std::nullopt;
  }

  void deliver(const std::string& text) {
    const Message message = request_.message;
    switch (request_.type) {
      case Type::fetch:
        request_.reply = text.substr(0, std::max<u16>(request_.reply_size, 1) - 1);
        break;
      case Type::log: log(text); break;
      case Type::standard_output: put(kStandardOutput, text); break;
      case Type::standard_error: put(kStandardError, text); break;
      case Type::popup_and_log:
        // An unattended machine would stall at every run.
        if (role_of(message) == Role::pops_up_once &&
            CreateCountMarker(program_directory_ + "\\QXLCOUNT") == Marker::existed) {
          break;
        }
        PopupWindow(kWarnedCountdown, text, message, files_);
        log(text);
        break;
      case Type::popup_until_enter:
        PopupWindow(kNoCountdown, text, message, files_);
        request_.reply = text;
        request_.reply_size = u16(text.size());
        break;
      case Type::timed_popup:
        PopupWindow(request_.seconds * kStepsPerSecond, text, message, files_);
        break;
      default: request_.result = kBadParameter;
    }
  }

  void put(Handle handle, const std::string& text) {
    const Error error = DosPutMessage(handle, without_severity(text));
    if (failed(error)) fail({kBadParameter, error}, "DosPutMessage");
  }

  void log(const std::string& text) {
    const Error local = StoreIt(text, message_logs_.local, LogBody::wrapped, files_.messages);
    if (failed(local)) {
      announce(LogFailure::local);
      fail({kLocalLogFailed, local}, "StoreIt");
    }
    if (message_logs_.remote.empty()) return;
    const Error remote = StoreIt(text, message_logs_.remote, LogBody::wrapped, files_.messages);
    if (!failed(remote)) return;
    announce(failed(local) ? LogFailure::both : LogFailure::remote);
    fail(failed(local) ? Triple{kBothLogsFailed, local} : Triple{kRemoteLogFailed, remote},
         "StoreIt");
  }

  void write_error_record() {
    const CodeRow& row = kRecordCodes[std::size_t(request_.code)];
    const std::span<const Piece> pieces = pieces_of(request_);
    std::string data;
    for (const Piece& piece : pieces) data += piece.bytes;

    const std::string_view module = request_.component.view();
    const std::string head =
        Piece::field(module, Piece::kModuleWidth, '\0').bytes.append(row.digits);
    const ErrorReport report{product(), module, return_codes(pieces, row.primary),
                             head + data.substr(0, kMaxRecordData)};
    announce(WriteErrorReport(report, error_logs_, files_.messages));
  }

  // The service's own failure at `step`. If that cannot be logged either, nothing more can be done.
  void fail(Triple result, std::string_view step) {
    request_.result = result;
    std::string data(kModule);
    data.append(kRecordCodes[std::size_t(RecordCode::standard)].digits)
        .append(request_.component.view())
        .append(step);
    WriteErrorReport({product(), kModule, result, data}, error_logs_, files_.messages);
  }

  void announce(LogFailure failure) const {
    if (failure == LogFailure::local) {
      PopupNotice(Message::local_log_failed, "Unable to log locally.", files_);
    } else if (failure == LogFailure::remote) {
      PopupNotice(Message::remote_log_failed, "Unable to log remotely.", files_);
    } else if (failure == LogFailure::both) {
      PopupNotice(Message::both_logs_failed, "Unable to log locally and remotely.", files_);
    }
  }

  std::string_view product() const {
    return request_.component.view().starts_with("QXL") ? "Skelvorantis CM" : "Skelvorantis DS";
  }

  ReportBlock& request_;
  const std::string program_directory_ = GetProgramDir();
  const std::string base_ = base_directory();
  const MessageFiles files_{base_ + '\\' + std::string(kMessageFileName),
                            base_ + '\\' + std::string(kHelpFileName)};
  Logs message_logs_;
  Logs error_logs_;
};

}  // namespace

void QXLCRPH0(ReportBlock& request) { Service(request).run(); }

}  // namespace platform
