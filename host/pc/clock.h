// The time of day: the host's, plus whatever waiting was skipped.
#pragma once

#include <chrono>

namespace pc {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint now() const { return std::chrono::system_clock::now() + lead_; }
  void set(TimePoint time) { lead_ = time - std::chrono::system_clock::now(); }
  void skip(TimePoint::duration span) { lead_ += span; }

 private:
  TimePoint::duration lead_{};
};

}  // namespace pc
