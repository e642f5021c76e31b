/*
 * Carries each DOS call of the layer and turns its outcome into one error number. A critical error
 * during a call runs the handler, which notes the code and tells DOS to fail the call; dos() then
 * finds the note and prefers it to DOS's own error. The note is cleared before each call, while
 * the last error outlives later successes.
 */
#include "platform/calls/gate.h"

#include "platform/calls/process.h"

namespace platform {
namespace {

using machine::Function;
using machine::Registers;

constexpr u8 kFailTheCall = 3;        // a critical-error handler's answer
constexpr u16 kNoSuchDrive = 0xFFFF;  // in AX, from the query of free space

struct {
  Error critical = Error::none;  // met by the call that is under way
  Error last = Error::none;
} errors;

}  // namespace

DataSegment& data_segment() {
  // The block starts right behind the PSP: with a 256-byte PSP at segment 1000h, that is linear
  // 10100h. It is worked out anew each time, so it follows the current PSP.
  const u32 start = machine::far_ptr(current_psp(), sizeof(machine::Psp)).linear();
  return *reinterpret_cast<DataSegment*>(&machine::memory({}, machine::kMemorySize)[start]);
}

void CritErrHandler(Registers& registers) {
  // DOS passes the code in the low byte of DI. Code 2, drive not ready, becomes 19 + 2 = 21.
  errors.critical = Error(u16(Error::write_protected) + machine::low(registers.di));
  registers.set_al(kFailTheCall);
}

void install_critical_error_handler() {
  const machine::FarPtr handler = machine::entry_point(CritErrHandler);
  // Every call through dos() comes here, so the vector is set only when it does not already hold
  // the handler.
  if (machine::vector_slot(machine::vectors::kCriticalError) != handler) {
    set_vector(machine::vectors::kCriticalError, handler);
  }
}

Error dos(Registers& registers) {
  install_critical_error_handler();
  // This has to be read before the call, because DOS returns its answer in AX and the function
  // number is lost.
  const bool asks_free_space = Function{registers.ah()} == Function::free_space;
  errors.critical = Error::none;
  Error error = machine::call_dos(registers);
  // That function is older than the carry flag's convention.
  if (asks_free_space && registers.ax == kNoSuchDrive) error = Error::invalid_drive;
  if (!failed(error)) return error;
  return errors.last = failed(errors.critical) ? errors.critical : error;
}

Error dos(Registers& registers, std::string_view name) {
  machine::NameBuffer& staged = data_segment().name;
  if (!stage(name, staged)) return errors.last = Error::path_not_found;
  registers.set_ds_dx(machine::address_of(&staged));
  return dos(registers);
}

bool stage(std::string_view name, machine::NameBuffer& buffer) {
  // DOS ends a name at the first NUL, so a name with one inside would reach a different file from
  // the one asked for.
  return name.find('\0') == std::string_view::npos && buffer.assign(name);
}

Error LastDosError() { return errors.last; }

}  // namespace platform
