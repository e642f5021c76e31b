// An install program may report a status through interrupt 2Fh, with AX = CFFFh and the value in
// BX. A ReportWatch listens for that while it lives; there is one at a time.
#pragma once

#include <optional>

#include "machine/bytes.h"

namespace utilities {

class ReportWatch {
 public:
  ReportWatch();
  ~ReportWatch();
  ReportWatch(const ReportWatch&) = delete;
  ReportWatch& operator=(const ReportWatch&) = delete;

  // The last value that was reported.
  std::optional<u16> value() const;
};

}  // namespace utilities
