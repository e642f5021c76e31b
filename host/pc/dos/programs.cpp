/*
 * Keeps the running programs as a stack in the kernel, with the current one at the back. Starting
 * a program writes its PSP and pushes it; ending one closes its files, runs its terminate routine,
 * and then undoes in dismiss what the start set up. What must be restored is kept partly in the
 * Program record, out of the program's reach, and partly in the PSP.
 */
#include "pc/dos/programs.h"

#include <cstring>

#include "pc/dos/kernel.h"

namespace pc::dos {
namespace {

using machine::far_ptr;
using machine::Psp;
using machine::vector_slot;
namespace vectors = machine::vectors;

constexpr std::size_t kLargestEnvironment = 0x8000;
constexpr u8 kInterruptInstruction = 0xCD;

void close_files(Kernel& kernel, bool tell_owners) {
  // The program may have made another PSP current, and close_all works on the current one, so it
  // is set back first.
  kernel.data.current_psp() = kernel.programs.back().psp;
  kernel.files.close_all(tell_owners);
}

// Takes the current program out of the machine, and answers whom to tell.
std::function<void(Exit)> dismiss(Kernel& kernel) {
  // In end_program the files were closed once already; this drops handles that the terminate
  // routine has opened since. In abandon_programs it is the only pass.
  close_files(kernel, false);
  Program program = std::move(kernel.programs.back());
  kernel.programs.pop_back();

  const Psp& psp = psp_at(program.psp);
  // Taken from the record, because end_program has emptied the copy in the PSP.
  vector_slot(vectors::kTerminateAddress) = program.terminate_address;
  vector_slot(vectors::kCtrlC) = psp.ctrl_c_handler;
  vector_slot(vectors::kCriticalError) = psp.critical_error_handler;
  arena::free_all_of(program.psp);

  kernel.halted = kernel.programs.empty();
  kernel.ended_psp = program.psp;
  kernel.data.current_psp() = kernel.halted ? kernel.interpreter_psp : kernel.programs.back().psp;
  kernel.data.transfer_address() = program.parents_transfer_address;
  // Returned instead of called, so that the parent is fully in place before the callback runs and
  // perhaps unwinds.
  return std::move(program.on_end);
}

}  // namespace

std::vector<std::string> read_environment(u16 segment) {
  std::vector<std::string> strings;
  // The step uses the string just added. With A=1 and PATH=C the offsets are 0, 4 and 11, where an
  // empty string ends the list.
  for (std::size_t offset = 0; offset < kLargestEnvironment; offset += strings.back().size() + 1) {
    const std::string_view text =
        machine::text_at(far_ptr(segment) + offset, kLargestEnvironment - offset);
    if (text.empty()) break;
    strings.emplace_back(text);
  }
  return strings;
}

Result<u16> make_environment(const std::vector<std::string>& strings, std::string_view path,
                             std::size_t spare) {
  std::string image;
  for (const std::string& text : strings) image.append(text).push_back('\0');
  if (strings.empty()) image.push_back('\0');  // programs look for two NULs in a row
  image.push_back('\0');
  const machine::le16 strings_that_follow = 1;
  image.append(machine::as_text(machine::bytes_of(strings_that_follow))).append(path);
  // The first NUL ends the path. A=1 with the path C:\X.COM takes 4 + 1 + 2 + 8 + 1 = 16 bytes
  // before any spare ones.
  image.append(1 + spare, '\0');
  if (image.size() > kLargestEnvironment) return Error::bad_environment;

  const Result<u16> block =
      arena::allocate(u16(machine::paragraphs(image.size())), arena::kOwnedByDos);
  if (!block) return block;
  std::memcpy(machine::memory(far_ptr(*block), image.size()).data(), image.data(), image.size());
  return block;
}

Psp& make_psp(u16 block, u16 environment, u16 parent) {
  // Ownership by the PSP is what lets dismiss free both blocks with one call.
  arena::header_of(block).owner = block;
  arena::header_of(environment).owner = block;
  // The three vectors are copied as they stand now, for dismiss to restore later. The handles are
  // left to bequeath, which writes every one of them.
  return psp_at(block) = {.exit_instruction = {kInterruptInstruction, vectors::kEndProgram},
                          .memory_end = u16(block + arena::header_of(block).size),
                          .terminate_address = vector_slot(vectors::kTerminateAddress),
                          .ctrl_c_handler = vector_slot(vectors::kCtrlC),
                          .critical_error_handler = vector_slot(vectors::kCriticalError),
                          .parent = parent,
                          .environment = environment,
                          .handle_count = sizeof(Psp::handles),
                          .handle_table = far_ptr(block, offsetof(Psp, handles)),
                          .tail = {'\r'}};
}

void begin_program(Kernel& kernel, u16 block, u16 environment, std::function<void(Exit)> on_end) {
  Psp& psp = make_psp(block, environment, kernel.data.current_psp());
  // Has to come before the current PSP changes, since bequeath reads the parent's handles through
  // it.
  kernel.files.bequeath(psp);
  kernel.programs.push_back(
      {block, psp.terminate_address, kernel.data.transfer_address(), std::move(on_end)});
  kernel.data.current_psp() = block;
  kernel.data.transfer_address() = far_ptr(block, offsetof(Psp, tail_length));
  kernel.halted = false;
}

void end_program(Kernel& kernel, Exit exit) {
  if (kernel.programs.empty()) return;
  close_files(kernel, true);
  // Used once: a routine that ends the program again must not come back here for ever.
  const FarPtr routine = std::exchange(psp_at(kernel.programs.back().psp).terminate_address, {});
  const std::size_t depth = kernel.programs.size();
  Registers registers;
  kernel.board.call(routine, registers);
  // The routine has ended the program itself, so the exit is recorded and on_end has been called
  // already.
  if (kernel.programs.size() < depth) return;

  // Stored before the callback, which may not return.
  kernel.last_exit = exit;
  dismiss(kernel)(exit);
}

// Goes from the innermost program outwards and drops each on_end uncalled. The last exit is left
// as it was.
void abandon_programs(Kernel& kernel) {
  while (!kernel.programs.empty()) dismiss(kernel);
}

}  // namespace pc::dos
