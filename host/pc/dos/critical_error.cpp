/*
 * Lays a disk's failure before interrupt 24h with the drive in AL and the flags in AH, then turns
 * the answer in AL into retry, failure or the program's end.
 */
#include "pc/dos/critical_error.h"

namespace pc::dos {
namespace {

// In AH.
constexpr u8 kWriting = 0x01;
constexpr u8 kFailAllowed = 0x08;
constexpr u8 kRetryAllowed = 0x10;

}  // namespace

bool handler_wants_retry(Kernel& kernel, u8 drive, Transfer transfer, Error error) {
  kernel.last_error = error;
  const u8 flags = kFailAllowed | kRetryAllowed | (transfer == Transfer::writing ? kWriting : 0);
  // The handler counts from write_protected, which goes out as 0.
  Registers registers{.ax = machine::word(flags, drive),
                      .di = u16(u16(error) - u16(Error::write_protected))};
  kernel.board.interrupt(machine::vectors::kCriticalError, registers);

  const Verdict verdict{registers.al()};
  if (verdict == Verdict::abort)
    end_program(kernel, {Exit::kEndedByForce, Exit::Cause::critical_error});
  return verdict == Verdict::retry;
}

}  // namespace pc::dos
