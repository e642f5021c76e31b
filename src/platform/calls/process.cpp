#include "platform/calls/process.h"

#include "platform/calls/console.h"
#include "platform/calls/gate.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using machine::call_dos;
using machine::Function;
using machine::high;
using machine::low;
using machine::Registers;

constexpr u32 kHundredthsPerDay = 24 * 60 * 60 * 100;
constexpr u16 kHighestErrorFlag = 3;

Registers ask(Function what) {
  Registers r{.ax = function(what)};
  call_dos(r);
  return r;
}

u32 hundredths_since_midnight() {
  const Registers time = ask(Function::time);
  return ((high(time.cx) * 60U + low(time.cx)) * 60 + high(time.dx)) * 100 + low(time.dx);
}

}  // namespace

Error DosAllocSeg(u16 size, u16& segment) {
  Registers r{.ax = function(Function::allocate), .bx = u16(machine::paragraphs(size))};
  const Error error = dos(r);
  if (!failed(error)) segment = r.ax;
  return error;
}

Error DosFreeSeg(u16 segment) {
  Registers r{.ax = function(Function::free), .es = segment};
  return dos(r);
}

u16 current_psp() { return ask(Function::current_psp).bx; }

Error DosGetPID(ProcessIds& ids) {
  const u16 psp = current_psp();
  ids = {psp, psp, psp};
  return Error::none;
}

Error DosGetEnv(u16& segment, u16& offset) {
  const ProgramPath path = locate_program_path();
  segment = path.address.segment;
  offset = u16(path.address.offset + path.text.size() - 1);
  return Error::none;
}

Error DosGetMachineMode(u8& mode) {
  mode = kRealMode;
  return Error::none;
}

DosVersion dos_version() {
  const Registers r = ask(Function::version);
  return {r.al(), r.ah()};
}

machine::FarPtr get_vector(u8 vector) {
  Registers r{.ax = function(Function::get_vector, vector)};
  call_dos(r);
  return r.es_bx();
}

void set_vector(u8 vector, machine::FarPtr handler) {
  Registers r{.ax = function(Function::set_vector, vector)};
  r.set_ds_dx(handler);
  call_dos(r);
}

Error DosGetDateTime(DateTime& now) {
  Registers date = ask(Function::date);
  Registers time = ask(Function::time);
  // Midnight may have passed between the two.
  if (const Registers again = ask(Function::date); again.dx != date.dx) {
    date = again;
    time = ask(Function::time);
  }
  now = {.hours = high(time.cx),
         .minutes = low(time.cx),
         .seconds = high(time.dx),
         .hundredths = low(time.dx),
         .day = low(date.dx),
         .month = high(date.dx),
         .year = date.cx,
         .weekday = date.al()};
  return Error::none;
}

Error DosSleep(u32 milliseconds) {
  u32 before = hundredths_since_midnight();
  for (u32 slept = 0; slept < milliseconds / 10;) {
    machine::idle();
    const u32 now = hundredths_since_midnight();
    slept += (now + kHundredthsPerDay - before) % kHundredthsPerDay;
    before = now;
  }
  return Error::none;
}

Error DosBeep() {
  print("\a");
  return Error::none;
}

Error DosSetSigHandler(machine::Handler handler, Signal signal) {
  if (signal != Signal::ctrl_c && signal != Signal::ctrl_break) return Error::invalid_signal;
  set_vector(signal == Signal::ctrl_c ? machine::vectors::kCtrlC : machine::vectors::kCtrlBreak,
             machine::entry_point(handler));
  return Error::none;
}

Error DosError(u16 flag) {
  if (flag > kHighestErrorFlag) return Error::invalid_parameter;
  install_critical_error_handler();
  return Error::none;
}

void DosExit(u16 code) {
  tidy_screen();
  exit_program(code);
}

}  // namespace platform
