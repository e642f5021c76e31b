// An agent that runs inside the test against a real server, with steps that answer from a script.
//
// This executable defines the steps of the install and remove processors, the program's step and
// the diskette check itself, so the linker leaves the real ones out. All else is as it is shipped.
#pragma once

#include <gmock/gmock.h>

#include <deque>

#include "control/main_control.h"
#include "server/requests/queue.h"
#include "support/agent_workstation.h"
#include "support/served.h"

namespace test {

// A DOS call on a file, named or open.
struct FileCall {
  machine::Function function;
  std::string file;  // its name, without the directory
  machine::Registers& registers;

  // Both answer true, for `intercept` to return.
  bool fail(machine::Error error) const;
  bool write_nothing() const;
};

class ScriptedAgent : public testing::Test {
 public:
  ScriptedAgent();

  // What each step answers, call by call; the last answer is repeated. Without any it is kOk.
  std::map<std::string, std::deque<platform::Pair>> script;
  // Runs inside every scripted step.
  std::function<void(const std::string& step, control::Anchor&)> in_step;
  // The scripted steps of the last run, with blanks between them.
  std::string steps;

 protected:
  static const control::Build kInsagent, kExeagent, kRemagent;

  // One run of the program. Answers its exit code.
  int run(const control::Build& build);

  // A well-formed request, called after its file.
  static server::Request request(control::Kind kind);
  void put(const std::string& file, const server::Request& request) const;
  server::Request get(const std::string& file) const;
  // The CMF files in the request directory, with blanks between them.
  std::string files() const;
  std::string checkpoint() const { return read_file(requests / "QORSKVR2.CCK"); }
  // Empties the request directory and the logs, and forgets the script.
  void start_afresh();
  std::vector<int> messages() const;
  // The dumps of all error records, one after the other.
  std::string records() const;
  // The messages and the error records, as test::reported() gives them.
  std::string reported() const { return test::reported(workstation); }

  AgentWorkstation workstation;
  Served served{workstation};
  const fs::path requests = served.path("REQREPLY/WS01");
  // Sees every file call before DOS does. It answers true when it has served the call.
  std::function<bool(const FileCall&)> intercept;
};

}  // namespace test
