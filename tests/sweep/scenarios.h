// The requests that are swept, and what each of them has to bring about.
#pragma once

#include "support/site.h"

namespace sweep {

// Trees are those of drive C:, as test::snapshot gives them, but without directories.
struct Scenario {
  const char* name;
  // Brings a new site to where the request waits, and answers its id.
  std::string (*prepare)(test::Site&);
  bool fails;
  int restarts;
  test::Tree after;
  // What even a request that has failed must leave in place or in a backup.
  test::Tree precious;
};

std::vector<Scenario> scenarios();

inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

}  // namespace sweep
