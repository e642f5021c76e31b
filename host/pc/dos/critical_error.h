// Failures of a disk itself, which DOS lays before the program's handler of interrupt 24h.
#pragma once

#include "pc/dos/kernel.h"

namespace pc::dos {

enum class Transfer { reading, writing };

// The handler's answers, in AL.
enum class Verdict : u8 { ignore = 0, retry = 1, abort = 2, fail = 3 };

constexpr bool is_critical(Error error) {
  return error >= Error::write_protected && error <= Error::general_failure;
}

// Asks the handler, and answers whether it wants another attempt. If it wants the program aborted,
// that has been done, with the code of a forced end. Ignoring is not offered, and counts as
// failing.
bool handler_wants_retry(Kernel& kernel, u8 drive, Transfer transfer, Error error);

inline Error error_of(Error error) { return error; }
template <class T>
Error error_of(const Result<T>& result) {
  return result.error();
}

// Makes an attempt on a local drive, again and again while it fails and the handler says so.
template <class Attempt>
auto attempt_on_disk(Kernel& kernel, u8 drive, Transfer transfer, const Attempt& attempt) {
  for (;;) {
    auto outcome = attempt();
    const Error error = error_of(outcome);
    if (!is_critical(error) || !handler_wants_retry(kernel, drive, transfer, error)) return outcome;
  }
}

}  // namespace pc::dos
