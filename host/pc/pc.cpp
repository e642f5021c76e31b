#include "pc/pc.h"

#include <utility>

namespace pc {

Pc::Pc(Config config, const Environment&)
    : config_(std::move(config)), board_(config_.instant_clock) {}

}  // namespace pc
