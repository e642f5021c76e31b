// A workstation inside the test's own process, on which the test itself is the running program.
#pragma once

#include <functional>
#include <optional>

#include "pc/pc.h"
#include "support/files.h"

namespace test {

class Workstation {
 public:
  // A fixed drive C:, an empty diskette drive A:, and a clock that does not wait. Change `config`,
  // `environment` and `program` as needed, then call power_on().
  Workstation();

  pc::Config config;
  pc::Environment environment;
  std::string program = R"(C:\SKVR\BIN\INSAGENT.EXE)";

  pc::DriveConfig& add_drive(char letter, pc::DriveConfig::Kind kind = {});
  // Starts afresh, also when the machine was running.
  void power_on();
  pc::Pc& pc() { return *pc_; }

  // Runs `main` up to the program's end, however that comes, and loads the program again.
  pc::Ending run(const std::function<int()>& main);

  // The host file behind a full DOS path, which is spelt as on the host: in upper case.
  fs::path host_path(std::string_view dos_path) const;
  void write(std::string_view dos_path, std::string_view content) const;
  std::string read(std::string_view dos_path) const;
  bool exists(std::string_view dos_path) const;

 private:
  TempFolder folder_;
  std::optional<pc::Pc> pc_;
};

// Hooks a vector for its lifetime, as a resident program would. The handler answers true when it
// has served the call; otherwise the call goes on to the previous handler.
class Hook {
 public:
  Hook(Workstation& workstation, u8 vector, std::function<bool(machine::Registers&)> handler);
  ~Hook();
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  // For a handler that wants to see or change the outcome.
  void pass_on(machine::Registers& registers) const { machine::call(previous_, registers); }

 private:
  u8 vector_;
  machine::FarPtr previous_;
};

}  // namespace test
