// A server inside the test's own process, which one workstation knows as SERVER1.
#pragma once

#include <optional>

#include "server/server.h"
#include "support/workstation.h"

namespace test {

class Served {
 public:
  // Make it before the workstation is powered on. It also lets the redirector start afresh.
  explicit Served(Workstation& workstation, std::optional<u64> disk_size = {});

  // Starts the redirector as WS01 unless it is running, and attaches a resource.
  void attach(char drive, std::string_view resource) const;
  // Cuts every connection and takes no more calls.
  void stop() { server_.reset(); }
  // Takes calls again, from the workstation's next power-on.
  void resume(Workstation& workstation, std::optional<u64> disk_size = {});

  // For example path("REQREPLY/WS01/CMF1.CLI").
  fs::path path(const fs::path& name) const { return folder_ / name; }
  void write(const fs::path& name, std::string_view content) const {
    write_file(path(name), content);
  }
  std::string read(const fs::path& name) const { return read_file(path(name)); }

 private:
  TempFolder folder_;
  std::optional<server::Server> server_;
};

}  // namespace test
