// Brings one fault about at one point of a run, as a resident program could: it hooks DOS and
// NETBIOS under each of the system's programs, and counts the points across all of them.
#pragma once

#include "launcher/process.h"
#include "support/site.h"

namespace sweep {

enum class Fault {
  // Before each DOS call that changes a disk, and before each message to the server.
  power_cut,
  // At each call of the server, and of each message both before and after it has arrived.
  lost_connection,
  // Three points for each write, of which half fits. Afterwards there is room again; or only what
  // the programs delete makes room; or somebody else takes that too, to the end of the run.
  full_workstation,
  full_server,
};

// What the site has to be given, for drive C: and for the server's resources.
constexpr u64 kDiskSize = 4'000'000;

class Resident {
 public:
  // Points are counted from 1; with 0 the fault never comes.
  Resident(const test::Site& site, Fault fault, int point);
  ~Resident();
  Resident(const Resident&) = delete;
  Resident& operator=(const Resident&) = delete;

  // For the launcher.
  launcher::Become become();

  // The program and the call that met the fault. Empty while it has not come.
  std::string_view victim() const { return shared_->victim.view(); }
  // Takes away what has filled the disk.
  void make_room();

 private:
  // Lies in memory that the processes of all programs share.
  struct Shared {
    int points_to_go;
    machine::Text<160> victim{};
    bool keeps_disk_full = false;
  };

  void on_dos(machine::Registers& registers);
  void on_netbios(machine::Registers& registers);
  void on_write(machine::Registers& registers);
  // Counts a point, and answers whether it is the one.
  bool strikes(Fault fault, const std::string& call);

  const Fault fault_;
  const test::fs::path ballast_;
  Shared* shared_;

  // In a program's process only.
  std::string program_;
  machine::FarPtr dos_{}, netbios_{};
};

}  // namespace sweep
