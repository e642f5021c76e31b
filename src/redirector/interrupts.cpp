#include "redirector/interrupts.h"

#include <utility>

#include "machine/dos.h"
#include "platform/calls/process.h"
#include "redirector/dispatch.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using machine::Function;
using machine::Registers;
namespace vectors = machine::vectors;

FarPtr hook(u8 vector, machine::Handler handler) {
  const FarPtr previous = platform::get_vector(vector);
  platform::set_vector(vector, machine::entry_point(handler));
  return previous;
}

void switch_to_private_stack() {
  state.hooks.stack = machine::address_of(state.resident) + offsetof(Resident, registers);
}

void switch_back() { state.hooks.stack = {}; }

RegisterRecord record_of(const Registers& r) {
  const u16 parameter = machine::at<machine::le16>(r.ss_sp() + machine::kInterruptFrameSize);
  return {r.bx, r.cx, r.dx, r.si, r.di, r.ds, r.es, r.bp, r.sp, r.ss, r.flags, r.ax, parameter};
}

Registers registers_of(const RegisterRecord& r) {
  return {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags, r.ss, r.sp};
}

bool serve(Registers& registers) {
  state.hooks.busy = true;
  RegisterRecord& record = state.resident->registers = record_of(registers);
  switch_to_private_stack();
  const bool served = IfsDispatch(record);
  switch_back();
  if (served) registers = registers_of(record);
  state.hooks.busy = false;
  return served;
}

// Of a file's times only that of the last write exists, so a call for another sets that one.
void filter_dos_call(Registers& registers) {
  constexpr u8 kSetTime = 0x01;
  if (Function{registers.ah()} == Function::file_time && std::int8_t(registers.al()) > kSetTime) {
    registers.set_al(kSetTime);
  }
  machine::call(state.hooks.previous_dos, registers);
}

// DOS comes here however the program has ended, even from the middle of a call that is being
// served. That call never resumes, so its stack is free for us; the one in use is DOS's.
void on_terminate(Registers& registers) {
  if (state.started) {
    switch_to_private_stack();
    IfsEndReq();
  }
  const FarPtr previous = state.hooks.previous_terminate;
  state = {};
  machine::call(previous, registers);
}

void hook_terminate_address() {
  Registers r{.ax = machine::function(Function::current_psp)};
  machine::call_dos(r);
  FarPtr& address = machine::at<machine::Psp>(machine::far_ptr(r.bx)).terminate_address;
  const FarPtr ours = machine::entry_point(on_terminate);
  // After an earlier start it is ours already, and must not become its own successor.
  if (address != ours) state.hooks.previous_terminate = std::exchange(address, ours);
}

}  // namespace

void hook_interrupts() {
  state.hooks.previous_dos = hook(vectors::kDos, filter_dos_call);
  state.hooks.previous_multiplex = hook(vectors::kMultiplex, IfsInt2FEntry);
  hook_terminate_address();
}

void unhook_interrupts() {
  // Straight into the table, because DOS may be in the middle of a call.
  machine::vector_slot(vectors::kMultiplex) = state.hooks.previous_multiplex;
  machine::vector_slot(vectors::kDos) = state.hooks.previous_dos;
  state.hooks.busy = false;
}

void IfsInt2FEntry(Registers& registers) {
  const bool for_us =
      state.started && !state.hooks.busy && registers.ah() == machine::kRedirectorFunction;
  if (!for_us || !serve(registers)) machine::call(state.hooks.previous_multiplex, registers);
}

}  // namespace redirector
