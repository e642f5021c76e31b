#include "pc/pc.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "machine/bios.h"

namespace pc {

Pc::Pc(Config config, const Environment& master_environment)
    : config_(std::move(config)),
      board_(config_.instant_clock),
      dos_(board_, config_, master_environment) {
  board_.add_routine(machine::bios::kRestartEntry, [this](Registers&) {
    dos::abandon_programs(dos_);
    end({.restart = true});
  });
  machine::vector_slot(machine::vectors::kBootstrap) = machine::bios::kRestartEntry;
}

void Pc::load(std::string_view path) {
  dos::abandon_programs(dos_);
  constexpr std::size_t kSize = sizeof(machine::Psp) + machine::kProgramDataSize;
  const auto environment = dos::make_environment(master_environment(), path);
  const auto block = dos::arena::allocate(machine::paragraphs(kSize), dos::arena::kOwnedByDos);
  if (!environment || !block) throw std::runtime_error("no memory to load " + std::string(path));

  const machine::Bytes image = board_.memory(machine::far_ptr(*block), kSize);
  std::fill(image.begin(), image.end(), std::byte{0});
  dos::begin_program(dos_, *block, *environment, [this](dos::Exit exit) { end({exit.code}); });
}

void Pc::end(Ending ending) {
  console_.release();
  on_end(ending);
}

Environment Pc::master_environment() const {
  return dos::read_environment(dos::psp_at(dos_.interpreter_psp).environment);
}

}  // namespace pc
