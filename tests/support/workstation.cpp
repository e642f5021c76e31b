/*
 * Sets up a DOS machine inside the test's process, with temporary host folders as its drives.
 * power_on() builds it from `config` and `environment`, and must come before run() or a Hook.
 * run() treats a function of the test as the DOS program: its result goes into an exit call, and
 * the ending comes back as an exception that run() catches.
 */
#include "support/workstation.h"

#include <algorithm>

#include "machine/dos.h"

namespace test {

Workstation::Workstation()
    : environment{R"(COMSPEC=C:\COMMAND.COM)", R"(PATH=C:\)", R"(SKVRBASE=C:\SKVR)",
                  "EXTERNAL_INSTALL_STATE=0", "REMOTE_INSTALL_STATE=00"} {
  config.instant_clock = true;
  add_drive('A', pc::DriveConfig::Kind::empty_diskette);
  add_drive('C');
}

pc::DriveConfig& Workstation::add_drive(char letter, pc::DriveConfig::Kind kind) {
  const fs::path folder = folder_ / std::string(1, letter);
  fs::create_directories(folder);
  // The reference is to the entry in `config`, so the caller can still set its size before
  // power_on().
  return config.drives[letter] = {folder, kind};
}

void Workstation::power_on() {
  pc_.emplace(config, environment);
  // The exception leaves the DOS call at once, so nothing in the program runs after its exit
  // except destructors.
  pc_->on_end = [](pc::Ending ending) { throw ending; };
  pc_->load(program);
}

pc::Ending Workstation::run(const std::function<int()>& main) {
  try {
    // The result is cut to a byte, so 256 ends the program with 0.
    machine::Registers exit{.ax = machine::function(machine::Function::exit, u8(main()))};
    machine::call_dos(exit);
  } catch (const pc::Ending& ending) {
    // Loads the program again, so that the machine is ready for another run().
    pc_->load(program);
    return ending;
  }
  // Reached if the exit call returns, for instance because a Hook has answered it itself.
  throw std::logic_error("the program outlived its exit");
}

fs::path Workstation::host_path(std::string_view dos_path) const {
  // Drops the drive, colon and backslash: C:\SKVR\QXL.MSG is SKVR/QXL.MSG in the folder of C. A
  // drive that is not configured throws.
  std::string rest(dos_path.substr(3));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return config.drives.at(dos_path[0]).folder / rest;
}

void Workstation::write(std::string_view dos_path, std::string_view content) const {
  write_file(host_path(dos_path), content);
}

std::string Workstation::read(std::string_view dos_path) const {
  return read_file(host_path(dos_path));
}

bool Workstation::exists(std::string_view dos_path) const {
  return fs::exists(host_path(dos_path));
}

// The old vector is saved before install() replaces it. The installed function keeps `this`, so
// the Hook must stay where it is. A handler that answers false passes the call on to the old
// vector.
Hook::Hook(Workstation& workstation, u8 vector, std::function<bool(machine::Registers&)> handler)
    : vector_(vector), previous_(machine::vector_slot(vector)) {
  workstation.pc().board().install(
      vector, [this, handler = std::move(handler)](machine::Registers& registers) {
        if (!handler(registers)) pass_on(registers);
      });
}

// Hooks on one vector must go in reverse order, or the later one would put back a vector whose
// Hook is gone.
Hook::~Hook() { machine::vector_slot(vector_) = previous_; }

}  // namespace test
