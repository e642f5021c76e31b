#include "platform/config/reader.h"

#include "platform/config/loader_line.h"
#include "platform/config/settings_file.h"
#include "platform/report/message_service.h"

namespace platform {
namespace {

void ReportConfigError(const ConfigError& error) {
  ReportBlock request{.type = ReportBlock::Type::popup_and_log, .message = error.message};
  request.component.fill("QXLCRCFC");
  if (!error.insert.empty()) request.inserts = {{Insert::Type::word_8, error.insert}};
  QXLCRPH0(request);
}

std::optional<ConfigError> take_loader_line(CUST_TBL& record) {
  LoaderLine line;
  const LoaderResult result = ReadLoaderLine(line);
  if (result == LoaderResult::no_line) return ConfigError{Message::no_loader_line};
  if (result != LoaderResult::found) return ConfigError{Message::bad_loader_line};

  if (line.server.empty()) return ConfigError{Message::loader_option_missing};
  record.server_name = line.server;
  if (line.requester.empty()) return ConfigError{Message::loader_option_missing};
  record.requester_name = line.requester;
  if (line.adapter.empty()) return ConfigError{Message::loader_option_missing};
  if (line.adapter != "0" && line.adapter != "1") return ConfigError{Message::bad_adapter};
  record.adapter = line.adapter == "1" ? 1 : 0;
  return std::nullopt;
}

}  // namespace

bool ReadConfiguration(std::string_view file, CUST_TBL& record) {
  record.server_name.clear();
  record.requester_name.clear();
  record.requester_option = 0;
  record.install_option = 1;
  record.mode = CUST_TBL::kWorkstationMode;

  if (const std::optional<ConfigError> error = take_loader_line(record)) {
    ReportConfigError(*error);
    return false;
  }
  if (const std::optional<ConfigError> error = read_settings(file, record)) {
    ReportConfigError(*error);
  }
  return true;
}

}  // namespace platform
