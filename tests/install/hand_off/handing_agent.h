// An agent that is started again and again on one request, while the test plays the runner.
#pragma once

#include <gmock/gmock.h>

#include "install/hand_off/record.h"
#include "support/request_in_hand.h"

namespace test {

using Settings = std::vector<std::string>;

constexpr install::ExtOutcome exits(u8 code) { return {.reported = 'N', .code = code}; }
constexpr install::ExtOutcome reports(u16 value) {
  return {.reported_value = value, .reported = 'Y'};
}
constexpr install::ExtOutcome runner_fails(u16 primary, u16 reason, u16 message, u8 code = 0) {
  return {primary, reason, platform::Message{message}, {}, 0, code};
}

class HandingAgent : public RequestInHand {
 public:
  static constexpr std::string_view kRecordFile = R"(C:\SKVR\BIN\QXLEXTP)";

  // Adds an entry, APP1 and so on, whose INSTALL section has these KEY=VALUE settings.
  void add_program(const Settings& settings, u16 result_word = 0xFF00);

  // One run of the agent, as far as `step` goes. Answers "exit 1", or a pair such as "(8,0)".
  std::string run_step(control::Kind kind, const std::function<platform::Pair()>& step);
  // The same for the install programs' step. `prepare` comes just before it.
  std::string install(const std::function<void()>& prepare = [] {});

  // Does what the runner does after the program.
  void runner_leaves(install::ExtOutcome outcome);
  install::ExtRecord record() const;

  // A variable of the master environment, from one run to the next.
  std::string variable(const std::string& name) const;
  void set_variable(const std::string& name, const std::optional<std::string>& value);

  // What the run has written into the request file.
  control::StateArea stored{};

 private:
  std::vector<Settings> programs_;
};

}  // namespace test
