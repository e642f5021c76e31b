// What QXLDBCS imports from the protected-mode host's kernel and national-language libraries.
// A call that can fail answers 0 or an error number.
#pragma once

#include <atomic>
#include <string_view>

#include "dbcs/system.h"

namespace protected_mode {

// From the local information segment.
struct Thread {
  u16 id;      // from 1; the id of a thread that has ended is given out again
  u64 serial;  // from 1; never given out again
};
const Thread& this_thread();

// A segment keeps its address and its contents when it is resized. New bytes hold anything.
u16 DosAllocSeg(std::size_t size, void*& segment);
u16 DosReallocSeg(std::size_t size, void* segment);

// Free at 0. A request waits without limit.
using RamSemaphore = std::atomic<u32>;
u16 DosSemRequest(RamSemaphore& semaphore);
u16 DosSemClear(RamSemaphore& semaphore);

// The lead bytes of the current country.
u16 DosGetDBCSEv(dbcs::Ranges& ranges);

u16 DosWrite(u16 handle, std::string_view text);
[[noreturn]] void DosExit(u16 code);

}  // namespace protected_mode
