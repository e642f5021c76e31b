/*
 * Answers the DOS functions that deal with memory blocks, interrupt vectors, the PSP, the version,
 * a few settings and the last error. Each handler takes its arguments from the caller's registers
 * and writes the answer back into them; those that can fail with a code return an Error, and the
 * others return nothing. Lasting state lives in the kernel, the arena and the vector table. The
 * table at the end ties function numbers to handlers.
 */
#include "pc/dos/functions.h"

namespace pc::dos {
namespace {

using machine::Function;

// In AL, from the functions that have no carry flag to refuse with.
constexpr u8 kNoSuchSubfunction = 0xFF;

Error allocate(Kernel& kernel, Registers& r) {
  const Error error = deliver(arena::allocate(r.bx, kernel.data.current_psp()), r.ax);
  // BX then holds the largest block that can be had, in paragraphs. Programs ask for FFFFh on
  // purpose to learn this.
  if (failed(error)) r.bx = arena::largest_free();
  return error;
}

Error free(Kernel& /*kernel*/, Registers& r) { return arena::free(r.es); }

Error resize(Kernel& /*kernel*/, Registers& r) {
  const Error error = arena::resize(r.es, r.bx);
  // Read after the attempt, so BX tells the size that the block has by then. Other errors leave BX
  // alone, as ES may not point behind a valid header.
  if (error == Error::not_enough_memory) r.bx = arena::header_of(r.es).size;
  return error;
}

// There is only first fit, and no upper memory to link in. Both are 0.
Error allocation_strategy(Kernel& /*kernel*/, Registers& r) {
  enum Subfunction { get_strategy, set_strategy, get_link, set_link };
  // Setting is accepted only for the value already in force: AL=1 with BX=0 succeeds, and with
  // BX=1 it answers invalid_function.
  const bool sets = r.al() == set_strategy || r.al() == set_link;
  if (r.al() > set_link || (sets && r.bx != 0)) return Error::invalid_function;
  r.ax = 0;
  return Error::none;
}

// Writes straight into the vector table. Of the vectors changed this way, 22h to 24h are put back
// when the program ends.
void set_vector(Kernel& /*kernel*/, Registers& r) { machine::vector_slot(r.al()) = r.ds_dx(); }
void get_vector(Kernel& /*kernel*/, Registers& r) { r.set_es_bx(machine::vector_slot(r.al())); }

// The default Exit stands for code 0 and a normal end.
void terminate(Kernel& kernel, Registers& /*r*/) { end_program(kernel, {}); }
void exit(Kernel& kernel, Registers& r) { end_program(kernel, {.code = r.al()}); }

// From here on, handles are looked up in this PSP and new memory blocks are given to it.
void set_psp(Kernel& kernel, Registers& r) { kernel.data.current_psp() = r.bx; }
void current_psp(Kernel& kernel, Registers& r) { r.bx = kernel.data.current_psp(); }

void version(Kernel& kernel, Registers& r) {
  // The high byte comes first in word, so AL gets the major number and AH the minor one: 3.30 is
  // answered as 1E03h.
  r.ax = machine::word(kernel.config.dos_minor, kernel.config.dos_major);
  r.bx = r.cx = 0;
}

void system_values(Kernel& kernel, Registers& r) {
  enum Subfunction { get_break, set_break, boot_drive = 5, true_version };
  const Config& config = kernel.config;
  // Keeps DH, as these answers are defined for DL alone.
  const auto set_dl = [&r](u8 value) { r.dx = machine::word(machine::high(r.dx), value); };
  switch (r.al()) {
    case get_break: return set_dl(kernel.break_checking);
    // Only the lowest bit counts, so DL=2 turns checking off.
    case set_break: kernel.break_checking = r.dx & 1; return;
    // Counted from 1 for A:, so a boot drive of C: gives 3.
    case boot_drive: return set_dl(machine::drive_of_letter(config.boot_drive) + 1);
    case true_version:
      r.bx = machine::word(config.dos_minor, config.dos_major);
      r.dx = 0;
      return;
    default: return r.set_al(kNoSuchSubfunction);
  }
}

void switch_character(Kernel& /*kernel*/, Registers& r) {
  // The character can be asked for but not changed, so setting it is refused like any unknown
  // subfunction.
  if (r.al() != 0) return r.set_al(kNoSuchSubfunction);
  r.dx = machine::word(machine::high(r.dx), '/');
}

void list_of_lists(Kernel& /*kernel*/, Registers& r) { r.set_es_bx(DataArea::kListOfLists); }

// Nothing is buffered, so there is nothing to write out.
void reset_disks(Kernel& /*kernel*/, Registers& /*r*/) {}

void set_verify(Kernel& kernel, Registers& r) { kernel.verifying = r.al() & 1; }
void verify(Kernel& kernel, Registers& r) { r.set_al(kernel.verifying); }

// The flag stays 0: no timer interrupt runs that would have to ask.
void in_dos_flag(Kernel& /*kernel*/, Registers& r) { r.set_es_bx(DataArea::kSwappableArea + 1); }

// What function 59h says about an error: its class, what to do and where it arose.
struct Diagnosis {
  // Values without a number follow on from the one before: missing is 8 and other is 13. Programs
  // see these numbers, so a new name must not shift them.
  enum Class : u8 {
    used_up = 1,
    denied = 3,
    hardware = 5,
    misuse = 7,
    missing,
    locked = 10,
    exists = 12,
    other
  };
  // Here ask_again is 3 and give_up is 4.
  enum Action : u8 { wait = 2, ask_again, give_up, ask_for_help = 7 };
  enum Locus : u8 { unknown = 1, disk, memory = 5 };

  Error error;
  Class kind;
  Action action;
  Locus locus;
};

// Looks the error up row by row. A new Error value works without a row, but then gets only the
// general advice at the end.
Diagnosis diagnose(Error error) {
  using enum Diagnosis::Class;
  using enum Diagnosis::Action;
  using enum Diagnosis::Locus;
  // clang-format off
  constexpr Diagnosis kDiagnoses[] = {
      {Error::invalid_function,    misuse,   give_up,      unknown},
      {Error::file_not_found,      missing,  ask_again,    disk},
      {Error::path_not_found,      missing,  ask_again,    disk},
      {Error::too_many_open_files, used_up,  give_up,      unknown},
      {Error::access_denied,       denied,   ask_again,    disk},
      {Error::invalid_handle,      misuse,   give_up,      unknown},
      {Error::not_enough_memory,   used_up,  give_up,      memory},
      {Error::invalid_drive,       missing,  ask_again,    disk},
      {Error::no_more_files,       missing,  ask_again,    disk},
      {Error::not_ready,           hardware, ask_for_help, disk},
      {Error::sharing_violation,   locked,   wait,         disk},
      {Error::file_exists,         exists,   ask_again,    disk},
  };
  // clang-format on
  for (const Diagnosis& row : kDiagnoses) {
    if (row.error == error) return row;
  }
  return {error, other, give_up, unknown};
}

void extended_error(Kernel& kernel, Registers& r) {
  // Reading the error does not clear it here. After file_not_found, AX is 2, BX is 0803h (class 8,
  // action 3) and CX is 0200h (locus 2 in CH).
  const Diagnosis diagnosis = diagnose(kernel.last_error);
  r.ax = u16(diagnosis.error);
  r.bx = machine::word(diagnosis.kind, diagnosis.action);
  r.cx = machine::word(diagnosis.locus, 0);
}

Error server_call(Kernel& /*kernel*/, Registers& r) {
  constexpr u8 kGetSwappableArea = 0x06;
  if (r.al() != kGetSwappableArea) return Error::invalid_function;
  r.set_ds_si(DataArea::kSwappableArea);
  // CX is the size to swap while DOS is busy and DX the size to swap at any time. They are equal
  // here, so a resident program saves the whole area in both cases.
  r.cx = r.dx = DataArea::kSwappableSize;
  return Error::none;
}

// Two function numbers share the handler current_psp, so a change to it shows in both. Handlers
// with and without an Error stand side by side.
constexpr FunctionRow kFunctions[] = {
    {Function::terminate, terminate},
    {Function::reset_disks, reset_disks},
    {Function::set_vector, set_vector},
    {Function::set_verify, set_verify},
    {Function::version, version},
    {Function::system_values, system_values},
    {Function::in_dos_flag, in_dos_flag},
    {Function::get_vector, get_vector},
    {Function::switch_character, switch_character},
    {Function::allocate, allocate},
    {Function::free, free},
    {Function::resize, resize},
    {Function::exit, exit},
    {Function::set_psp, set_psp},
    {Function::get_psp, current_psp},
    {Function::list_of_lists, list_of_lists},
    {Function::verify, verify},
    {Function::allocation_strategy, allocation_strategy},
    {Function::extended_error, extended_error},
    {Function::server_call, server_call},
    {Function::current_psp, current_psp},
};

}  // namespace

FunctionTable program_functions() { return kFunctions; }

}  // namespace pc::dos
