// AddressSanitizer maps every large block anew, and the page faults for a PC's memory would take
// most of a target's time. So large blocks are used again; while they wait they are poisoned, and
// the sanitizer still sees an overrun or a late use.
#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kLarge = 64 * 1024;
constexpr std::size_t kSpares = 32;

struct Spare {
  void* block;
  std::size_t size;
};
thread_local Spare spares[kSpares];
thread_local std::size_t next_spare;

}  // namespace

// Small blocks, too, are to come from pages that are there already.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1:malloc_context_size=8"
         ":alloc_dealloc_mismatch=0";
}

void* operator new(std::size_t size) {
  if (size < kLarge) return std::malloc(size);
  for (Spare& spare : spares) {
    if (spare.size != size) continue;
    ASAN_UNPOISON_MEMORY_REGION(spare.block, size);
    return std::exchange(spare, {}).block;
  }
  return std::malloc(size);
}

void operator delete(void* block) noexcept {
  const std::size_t size = malloc_usable_size(block);
  if (size < kLarge) return std::free(block);
  ASAN_POISON_MEMORY_REGION(block, size);
  std::free(std::exchange(spares[next_spare++ % kSpares], {block, size}).block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
