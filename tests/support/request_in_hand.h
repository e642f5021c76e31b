// An agent in the middle of a request, for a test that runs one step by itself.
//
//   test::RequestInHand agent;                    // change its hardware here
//   agent.begin(control::Kind::install);
//   agent.add_entry("APP", R"(C:\APP)");          // FILESERV/APP.PKG, backup APP.BAK
//   EXPECT_EQ(install::QXLACPI1(agent.anchor()), platform::kOk);
//   EXPECT_THAT(agent.messages(), IsEmpty());
#pragma once

#include <deque>

#include "control/anchor.h"
#include "support/agent_workstation.h"
#include "support/served.h"

namespace test {

class RequestInHand : public AgentWorkstation {
 public:
  // `server_disk` limits the size of each of the server's resources.
  explicit RequestInHand(std::optional<u64> server_disk = {}) : server(*this, server_disk) {}

  // Switches on, attaches REQREPLY as Z: and FILESERV as Y:, and opens Z:\CMF00001.CLI. The request
  // is called REQUEST, has local targets and no entries, and wants no space check.
  void begin(control::Kind kind);
  // A selected package, with its paths as the processor leaves them.
  control::Entry& add_entry(const std::string& name, std::string_view target);

  control::Anchor& anchor() { return *anchor_; }
  // Such as "2127/1", with the first part of the name if there is one: "2104/0 APP". Or empty.
  std::string alert() const { return alert_text(header_.alert); }
  // All that has been reported, with the request's alert, as test::reported() gives it.
  std::string reported() const { return test::reported(*this, header_.alert); }

  Served server;

 private:
  control::RequestHeader header_{};
  std::deque<control::Entry> entries_;
  std::optional<control::Anchor> anchor_;
};

}  // namespace test
