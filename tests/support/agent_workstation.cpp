/*
 * Sets up the files an agent expects on a workstation and reads its two logs back as values that a
 * test can compare. record_bodies cuts a log into records; logged_messages and logged_errors turn
 * these into message numbers and decoded error records, and reported joins them with an alert into
 * one line. The constructor writes the files, so a test can change them before start, which resets
 * the platform. The destructor checks the message log.
 */
#include "support/agent_workstation.h"

#include <cstdio>
#include <sstream>

#include "dbcs/library.h"
#include "message_files.h"
#include "platform/report/report.h"

namespace platform {

void PrintTo(Message message, std::ostream* out) { *out << "message " << u16(message); }

void PrintTo(const Pair& pair, std::ostream* out) {
  *out << '(' << pair.primary << ',' << pair.secondary << ')';
}

void PrintTo(const Triple& triple, std::ostream* out) {
  PrintTo(triple.pair, out);
  *out << " auxiliary " << triple.auxiliary;
}

}  // namespace platform

namespace test {
namespace {

constexpr std::string_view kUsualRecord = "0001";  // the one that names a module and an action

// Cuts at the first zero byte, then drops trailing spaces. For a field of blanks find_last_not_of
// gives npos, and adding 1 wraps it to 0, so the result is empty.
std::string unpadded(const std::string& field) {
  const std::string text = field.substr(0, field.find('\0'));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

LoggedError parse_error(const std::string& body) {
  constexpr std::size_t kDigitsWidth = 48;
  LoggedError error;
  std::string dump;
  bool in_dump = false;
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    int primary = 0, secondary = 0, auxiliary = 0;
    if (in_dump) {
      dump += from_hex(unpadded(line.substr(0, kDigitsWidth)));
    } else if (std::sscanf(line.c_str(),
                           "Return codes were: Primary=%d, Secondary=%d, Auxiliary=%d", &primary,
                           &secondary, &auxiliary) == 3) {
      error.codes = platform::Triple{{u16(primary), u16(secondary)}, u16(auxiliary)};
    }
    // Set after the line has been handled, so the heading itself is not decoded as hex digits.
    in_dump = in_dump || line.starts_with("Additional Data");
  }
  // The dump begins with 8 bytes of component and 4 of code. substr throws when its start lies
  // past the end, so a record must carry at least these 12 bytes.
  error.component = unpadded(dump.substr(0, 8));
  error.code = dump.substr(8, 4);
  error.data = dump.substr(12);
  return error;
}

}  // namespace

std::string LoggedError::module() const { return unpadded(data.substr(0, 8)); }
std::string LoggedError::action() const { return unpadded(data.substr(8, 16)); }

std::vector<std::string> record_bodies(std::string_view log) {
  // Only a separator follows a line end with a carriage return.
  std::vector<std::string> bodies;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find("\r\n\r", start)) != log.npos; start = end + 2) {
    // A blank line inside a record also matches the search and is skipped. For a real end, the
    // body runs from the line after the nearest header before it, up to but without the last line
    // end.
    if (log.substr(end).starts_with("\r\n\r\n")) continue;
    const std::size_t body = log.find('\n', log.rfind("** Skelvorantis logged at", end)) + 1;
    bodies.emplace_back(log.substr(body, end - body));
  }
  return bodies;
}

std::vector<platform::Message> logged_messages(std::string_view log) {
  std::vector<platform::Message> messages;
  for (const std::string& body : record_bodies(log)) {
    // Skips a prefix of three characters and reads four digits: 0211 gives message 211.
    messages.push_back(platform::Message(std::stoi(body.substr(3, 4))));
  }
  return messages;
}

std::vector<LoggedError> logged_errors(std::string_view log) {
  std::vector<LoggedError> errors;
  for (const std::string& body : record_bodies(log)) errors.push_back(parse_error(body));
  return errors;
}

std::string alert_text(const control::AlertArea& alert) {
  if (!alert.raised) return "";
  const std::string name =
      unpadded(std::string(alert.name.whole().substr(0, control::kNamePartSize)));
  return std::to_string(alert.type) + '/' + std::to_string(alert.detail) +
         (name.empty() ? "" : ' ' + name);
}

std::string reported(const AgentWorkstation& workstation, const control::AlertArea& alert) {
  std::string text;
  const auto add = [&](const std::string& piece, const char* separator) {
    text += (text.empty() ? "" : separator) + piece;
  };
  for (const platform::Message message : workstation.messages()) {
    add(std::to_string(u16(message)), " ");
  }
  if (alert.raised) add("alert " + alert_text(alert), ", ");
  for (const LoggedError& error : workstation.errors()) {
    // Only the usual record's data starts with a module and an action, so for others these names
    // stay empty and are left out.
    const bool usual = error.code == kUsualRecord;
    std::string record = "record";
    for (const std::string& name :
         {error.component, usual ? error.module() : "", usual ? error.action() : ""}) {
      if (!name.empty()) record += ' ' + name;
    }
    add(record, ", ");
  }
  return text;
}

AgentWorkstation::AgentWorkstation() {
  fs::create_directories(host_path(R"(C:\SKVR\BIN)"));
  write(kAutoexec, "@ECHO OFF\r\nC:\\SKVR\\BIN\\QXLCMLDR.COM /S=SERVER1 /R=WS01 /A=0\r\n");
  write(kSettings,
        "MessageLogFile = C:\\SKVR\\MESSAGE.DAT\r\n"
        "ErrorLogFile = C:\\SKVR\\ERROR.DAT\r\n"
        "AttachTimeout = -1\r\n");
  write(kMessageFile, message_files::kMessages);
  write(kHelpFile, message_files::kHelp);
}

AgentWorkstation::~AgentWorkstation() {
  expect_every_mark_filled(read(kMessageFile), read(kMessageLog));
}

void AgentWorkstation::start() {
  power_on();
  _INITDBCS();
  platform::reset_configuration();
  platform::reset_report_block();
}

platform::CUST_TBL& AgentWorkstation::configuration() {
  platform::PathBlock block;
  block.full_path = program;
  platform::QXLCRPG6(block);
  return *block.configuration;
}

void AgentWorkstation::clear_logs() const {
  // A log that does not exist is no error here; remove then just returns false.
  fs::remove(host_path(kMessageLog));
  fs::remove(host_path(kErrorLog));
}

}  // namespace test
