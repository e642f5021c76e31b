// A stand-in for the protected-mode host, as far as QXLDBCS uses it. The country is the number in
// the environment variable SKVR_COUNTRY.
#include "dbcs/protected_mode/host.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <mutex>

#include "dbcs/countries.h"
#include "machine/errors.h"

namespace protected_mode {
namespace {

using machine::Error;

// A segment gets this much address space at once, so that it never has to move.
constexpr std::size_t kLargestSegment = 1 << 20;

// Holds the lowest free thread id for as long as its thread lives.
class Registration {
 public:
  Registration() {
    const std::lock_guard lock(mutex_);
    while (taken_.at(thread.id)) ++thread.id;
    taken_[thread.id] = true;
    thread.serial = ++threads_seen_;
  }
  ~Registration() {
    const std::lock_guard lock(mutex_);
    taken_[thread.id] = false;
  }

  Thread thread{.id = 1};

 private:
  static inline std::mutex mutex_;
  static inline std::array<bool, std::numeric_limits<i16>::max()> taken_;
  static inline u64 threads_seen_;
};

}  // namespace

const Thread& this_thread() {
  thread_local const Registration registration;
  return registration.thread;
}

u16 DosAllocSeg(std::size_t size, void*& segment) {
  void* const space =
      mmap(nullptr, kLargestSegment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (space == MAP_FAILED) return u16(Error::not_enough_memory);
  segment = space;
  return DosReallocSeg(size, segment);
}

u16 DosReallocSeg(std::size_t size, void*) {
  return u16(size <= kLargestSegment ? Error::none : Error::not_enough_memory);
}

u16 DosSemRequest(RamSemaphore& semaphore) {
  while (semaphore.exchange(1) != 0) semaphore.wait(1);
  return 0;
}

u16 DosSemClear(RamSemaphore& semaphore) {
  semaphore = 0;
  semaphore.notify_all();
  return 0;
}

u16 DosGetDBCSEv(dbcs::Ranges& ranges) {
  const char* const country = std::getenv("SKVR_COUNTRY");
  ranges = dbcs::ranges_of_country(country != nullptr ? u16(std::atoi(country)) : 0);
  return 0;
}

u16 DosWrite(u16 handle, std::string_view text) {
  return u16(write(handle, text.data(), text.size()) < 0 ? Error::write_fault : Error::none);
}

// Other threads are still running, so nothing is torn down.
void DosExit(u16 code) { std::_Exit(code); }

}  // namespace protected_mode
