#include "pc/dos/functions.h"

namespace pc::dos {
namespace {

using machine::Function;

// In AL, from the functions that have no carry flag to refuse with.
constexpr u8 kNoSuchSubfunction = 0xFF;

Error allocate(Kernel& kernel, Registers& r) {
  const Error error = deliver(arena::allocate(r.bx, kernel.data.current_psp()), r.ax);
  if (failed(error)) r.bx = arena::largest_free();
  return error;
}

Error free(Kernel& /*kernel*/, Registers& r) { return arena::free(r.es); }

Error resize(Kernel& /*kernel*/, Registers& r) {
  const Error error = arena::resize(r.es, r.bx);
  if (error == Error::not_enough_memory) r.bx = arena::header_of(r.es).size;
  return error;
}

// There is only first fit, and no upper memory to link in. Both are 0.
Error allocation_strategy(Kernel& /*kernel*/, Registers& r) {
  enum Subfunction { get_strategy, set_strategy, get_link, set_link };
  const bool sets = r.al() == set_strategy || r.al() == set_link;
  if (r.al() > set_link || (sets && r.bx != 0)) return Error::invalid_function;
  r.ax = 0;
  return Error::none;
}

void set_vector(Kernel& /*kernel*/, Registers& r) { machine::vector_slot(r.al()) = r.ds_dx(); }
void get_vector(Kernel& /*kernel*/, Registers& r) { r.set_es_bx(machine::vector_slot(r.al())); }

void terminate(Kernel& kernel, Registers& /*r*/) { end_program(kernel, {}); }
void exit(Kernel& kernel, Registers& r) { end_program(kernel, {.code = r.al()}); }

void set_psp(Kernel& kernel, Registers& r) { kernel.data.current_psp() = r.bx; }
void current_psp(Kernel& kernel, Registers& r) { r.bx = kernel.data.current_psp(); }

void version(Kernel& kernel, Registers& r) {
  r.ax = machine::word(kernel.config.dos_minor, kernel.config.dos_major);
  r.bx = r.cx = 0;
}

void system_values(Kernel& kernel, Registers& r) {
  enum Subfunction { get_break, set_break, boot_drive = 5, true_version };
  const Config& config = kernel.config;
  const auto set_dl = [&r](u8 value) { r.dx = machine::word(machine::high(r.dx), value); };
  switch (r.al()) {
    case get_break: return set_dl(kernel.break_checking);
    case set_break: kernel.break_checking = r.dx & 1; return;
    case boot_drive: return set_dl(machine::drive_of_letter(config.boot_drive) + 1);
    case true_version:
      r.bx = machine::word(config.dos_minor, config.dos_major);
      r.dx = 0;
      return;
    default: return r.set_al(kNoSuchSubfunction);
  }
}

void switch_character(Kernel& /*kernel*/, Registers& r) {
  if (r.al() != 0) return r.set_al(kNoSuchSubfunction);
  r.dx = machine::word(machine::high(r.dx), '/');
}

void list_of_lists(Kernel& /*kernel*/, Registers& r) { r.set_es_bx(DataArea::kListOfLists); }

void extended_error(Kernel& kernel, Registers& r) {
  constexpr u8 kUnknownClass = 0x0D;
  constexpr u8 kAbortAfterCleanUp = 0x04;
  constexpr u8 kUnknownLocus = 0x01;
  r.ax = u16(kernel.last_error);
  r.bx = machine::word(kUnknownClass, kAbortAfterCleanUp);
  r.cx = machine::word(kUnknownLocus, 0);
}

Error server_call(Kernel& /*kernel*/, Registers& r) {
  constexpr u8 kGetSwappableArea = 0x06;
  if (r.al() != kGetSwappableArea) return Error::invalid_function;
  r.set_ds_si(DataArea::kSwappableArea);
  r.cx = r.dx = DataArea::kSwappableSize;
  return Error::none;
}

constexpr FunctionRow kFunctions[] = {
    {Function::terminate, terminate},
    {Function::set_vector, set_vector},
    {Function::version, version},
    {Function::system_values, system_values},
    {Function::get_vector, get_vector},
    {Function::switch_character, switch_character},
    {Function::allocate, allocate},
    {Function::free, free},
    {Function::resize, resize},
    {Function::exit, exit},
    {Function::set_psp, set_psp},
    {Function::get_psp, current_psp},
    {Function::list_of_lists, list_of_lists},
    {Function::allocation_strategy, allocation_strategy},
    {Function::extended_error, extended_error},
    {Function::server_call, server_call},
    {Function::current_psp, current_psp},
};

}  // namespace

FunctionTable program_functions() { return kFunctions; }

}  // namespace pc::dos
