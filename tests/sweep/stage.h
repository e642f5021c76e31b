// A site on which one scenario is played again and again, each time from the same start.
#pragma once

#include "sweep/resident.h"
#include "sweep/scenarios.h"

namespace sweep {

// Where a request has come to when no run takes it further.
struct Ending {
  std::string victim;    // of the fault; empty if the request was over before that point
  std::string story;     // what the launcher printed
  bool crashed = false;  // otherwise than by the power cut
  int power_ons = 0;     // restarts included

  server::QueuedRequest request;
  bool has_err_name = false;  // also beside an END copy
  test::Tree files;           // on drive C:, but for the agent's own
  test::Tree backups;         // by their content alone
};

class Stage {
 public:
  explicit Stage(const Scenario& scenario);

  // Runs the workstation with the fault, then without, until the request no longer waits.
  Ending play(Fault fault, int point);
  // Unpacks the backups that the last play has left into their targets, and answers drive C:.
  test::Tree recover(const server::Request& request);

 private:
  void rewind();
  test::Tree files() const;

  test::Site site_;
  const std::string id_;
  const test::TempFolder start_;
};

}  // namespace sweep
