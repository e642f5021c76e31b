// An agent that runs single steps on real files, and sums up what each one reported.
#pragma once

#include <gmock/gmock.h>

#include "machine/dos.h"
#include "support/request_in_hand.h"

namespace test {

// Its request has the entries APP and LIB, whose packed files replace C:\APP\APP.TXT and
// C:\LIB\LIB.TXT ("old" by "new") and add C:\APP\SUB\ADDED.TXT. D: is an empty drive of 800 KB.
class SteppingAgent : public RequestInHand {
 public:
  using Step = platform::Pair (*)(control::Anchor&);

  // A remove request finds both entries installed, and their backups on the server.
  explicit SteppingAgent(control::Kind kind = control::Kind::install);

  control::Entry& app() { return anchor().entries[0]; }
  control::Entry& lib() { return anchor().entries[1]; }
  control::KindArea& kind() { return anchor().kind(); }
  control::StateArea& state() { return anchor().state(); }

  // Both must succeed.
  void back_up();
  void install();
  // Unpacks APP into C:\TRIAL, and makes it a trial entry whose list is its backup.
  void install_trial();

  // Until the end of the next step, a DOS call fails for every path that holds `part`.
  void fail(machine::Function function, machine::Error error, const std::string& part = "");

  // The pair, the messages, the alert and the error records, as in
  // "(20,0) 211, alert 2127/1, record QXLACPI2 QXLACCPS UNPACK".
  std::string step(Step which);

  // Runs the step with `message` missing from the message file, and answers the name that the
  // message went out under, as the message service gives it when it cannot find the text.
  std::string component_of(platform::Message message, Step which);

  // Such as "APP LIB": the entries whose backups are on the server.
  std::string backups() const;
  fs::path backup(const std::string& name) const;
  // What APP.TXT and LIB.TXT hold, such as "new old".
  std::string versions() const;

 private:
  std::optional<Hook> fault_;
};

// A step that meets some trouble.
struct Trouble {
  std::function<void(SteppingAgent&)> prepare;
  std::string reported;
};

inline auto failing(machine::Function function, machine::Error error,
                    const std::string& part = "") {
  return [=](SteppingAgent& agent) { agent.fail(function, error, part); };
}

// The first call after a server was lost fails in one way, and those that follow in the other.
constexpr machine::Error kEnded = machine::Error::network_path_not_found;
constexpr machine::Error kGone = machine::Error::network_access_denied;

}  // namespace test
