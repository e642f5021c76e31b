// The library on the protected-mode host, where each thread has its own place in the tokenizer.
#include "dbcs/system.h"

#include "dbcs/protected_mode/host.h"

namespace dbcs {
namespace {

namespace host = protected_mode;

constexpr u16 kStandardError = 2;
constexpr u16 kFatalExitCode = 255;
constexpr std::string_view kNoThreadData =
    "\r\nrun-time error R6016\r\n- not enough space for thread data\r\n";
constexpr std::string_view kLockError =
    "\r\nrun-time error R6017\r\n- unexpected multithread lock error\r\n";

constexpr std::size_t kSlotsPerStep = 32;

struct Slot {
  u64 owner = 0;  // a thread's serial number
  char* continuation = nullptr;
};

// One slot for each thread id. `count` is raised only once the slots exist, so a thread that finds
// its id within it needs no lock.
struct {
  void* segment = nullptr;
  std::atomic<std::size_t> count = 0;
  host::RamSemaphore growing = 0;
} table;

void require(u16 result, std::string_view complaint) {
  if (result == 0) return;
  host::DosWrite(kStandardError, complaint);
  host::DosExit(kFatalExitCode);
}

Slot* slots() { return static_cast<Slot*>(table.segment); }

void make_room_for(u16 thread_id) {
  require(host::DosSemRequest(table.growing), kLockError);
  if (const std::size_t old_count = table.count; old_count < thread_id) {
    const std::size_t count = (thread_id + kSlotsPerStep - 1) / kSlotsPerStep * kSlotsPerStep;
    const std::size_t size = count * sizeof(Slot);
    require(old_count == 0 ? host::DosAllocSeg(size, table.segment)
                           : host::DosReallocSeg(size, table.segment),
            kNoThreadData);
    std::fill(slots() + old_count, slots() + count, Slot{});
    table.count = count;
  }
  require(host::DosSemClear(table.growing), kLockError);
}

}  // namespace

Ranges current_ranges() {
  Ranges ranges{};
  return host::DosGetDBCSEv(ranges) == 0 ? ranges : Ranges{};
}

char*& continuation() {
  const host::Thread& thread = host::this_thread();
  if (thread.id > table.count) make_room_for(thread.id);
  Slot& slot = slots()[thread.id - 1];
  // What an earlier thread with this id left behind points into a string that may be gone.
  if (slot.owner != thread.serial) slot = {.owner = thread.serial};
  return slot.continuation;
}

}  // namespace dbcs
