// A test workstation with the agent's files on it, and its logs read back.
#pragma once

#include <ostream>
#include <vector>

#include "control/request_file.h"
#include "platform/config/configuration.h"
#include "platform/report/messages.h"
#include "support/workstation.h"

namespace platform {
void PrintTo(Message message, std::ostream* out);
void PrintTo(const Pair& pair, std::ostream* out);
void PrintTo(const Triple& triple, std::ostream* out);
}  // namespace platform

namespace test {

// A record of ERROR.DAT.
struct LoggedError {
  std::string component;                  // the module that reported
  std::string code;                       // "0001", the usual one, or "0004"
  std::optional<platform::Triple> codes;  // when the header prints them
  std::string data;                       // what follows the component and the code

  // Of the usual record, without their padding.
  std::string module() const;
  std::string action() const;
};

// Each takes the content of a log.
std::vector<std::string> record_bodies(std::string_view log);
std::vector<platform::Message> logged_messages(std::string_view log);
std::vector<LoggedError> logged_errors(std::string_view log);

// Fails the test for every record of a message log that shows a mark which no insert has filled.
// Only a log that our own QXL.MSG wrote is looked at: it has no percent sign but its marks, and no
// test gives an insert with one. So every posting that a test drives is held to its text.
void expect_every_mark_filled(std::string_view message_file, std::string_view log);

class AgentWorkstation : public Workstation {
 public:
  static constexpr std::string_view kAutoexec = R"(C:\AUTOEXEC.BAT)";
  static constexpr std::string_view kSettings = R"(C:\SKVR\QORSKVR2.INI)";
  static constexpr std::string_view kMessageFile = R"(C:\SKVR\QXL.MSG)";
  static constexpr std::string_view kHelpFile = R"(C:\SKVR\QXLH.MSG)";
  static constexpr std::string_view kMessageLog = R"(C:\SKVR\MESSAGE.DAT)";
  static constexpr std::string_view kErrorLog = R"(C:\SKVR\ERROR.DAT)";

  // Workstation WS01 of SERVER1, on adapter 0. Change what is needed, then call start().
  AgentWorkstation();
  // Holds every message that the test has logged to its text.
  ~AgentWorkstation();

  // Switches on, with the platform as a program finds it when it begins.
  void start();
  // The record, which is acquired if nobody has yet. Giving it a `reqreply_drive` that is one of
  // the workstation's own is enough for remote logs.
  platform::CUST_TBL& configuration();

  std::vector<platform::Message> messages() const { return logged_messages(read(kMessageLog)); }
  std::vector<std::string> message_texts() const { return record_bodies(read(kMessageLog)); }
  std::vector<LoggedError> errors() const { return logged_errors(read(kErrorLog)); }
  void clear_logs() const;
};

// Such as "2127/1", with the first part of the name if there is one: "2104/0 APP". Or empty.
std::string alert_text(const control::AlertArea& alert);

// All that an agent has reported since the logs were cleared, in one line: the messages, the alert
// and each error record, by its component and, in the usual record, the module and the action:
// "211 167, alert 2127/1 APP, record QXLACPI2 QXLACCPS UNPACK". Empty when there is nothing.
std::string reported(const AgentWorkstation& workstation, const control::AlertArea& alert = {});

}  // namespace test
