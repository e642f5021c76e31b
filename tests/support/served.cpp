/*
 * Runs a server over a temporary folder and tells the workstation's configuration where it
 * listens.
 */
#include "support/served.h"

#include <stdexcept>

#include "redirector/state.h"

namespace test {

Served::Served(Workstation& workstation, std::optional<u64> disk_size) {
  resume(workstation, disk_size);
}

void Served::resume(Workstation& workstation, std::optional<u64> disk_size) {
  // The folder outlives the server, so files are still there after stop() and resume(). The port
  // may differ each time, which is why the address is stored again.
  server_.emplace(server::Options{
      .directory = folder_.path(), .listen = "127.0.0.1:0", .disk_size = disk_size});
  workstation.config.servers["SERVER1"] = server_->address();
  redirector::state = {};
}

void Served::attach(char drive, std::string_view resource) const {
  redirector::IfsStartReq(0, "WS01");
  // The drive goes in as a text of one letter, without a colon.
  const redirector::Result result = redirector::IfsAttachSrv({&drive, 1}, resource, "SERVER1");
  if (result != redirector::Result::ok) {
    throw std::runtime_error("the attach has failed with " + std::to_string(u16(result)));
  }
}

}  // namespace test
