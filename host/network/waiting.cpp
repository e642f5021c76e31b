#include "network/waiting.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>

namespace network {
namespace {

using Clock = std::chrono::steady_clock;

// A thread that was ready to run for longer than this before it got a processor had to wait for
// one. On a quiet host a wake-up takes some microseconds; with more threads ready than processors
// the wait is one of theirs, which is milliseconds.
constexpr std::chrono::nanoseconds kWaitedForProcessor = std::chrono::microseconds(50);
// A thread that had to wait for a processor waits asleep for so long after, which covers many
// messages: those that took the processors from it most likely still run.
constexpr std::chrono::milliseconds kAfterContention{50};

// How long the thread has been ready to run, in all, without a processor: the second figure of its
// schedule statistics. Where the system gives none, the processors count as contended.
class TimeWithoutProcessor {
 public:
  TimeWithoutProcessor() : file_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
  ~TimeWithoutProcessor() {
    if (file_ >= 0) close(file_);
  }
  TimeWithoutProcessor(const TimeWithoutProcessor&) = delete;
  TimeWithoutProcessor& operator=(const TimeWithoutProcessor&) = delete;

  std::optional<std::chrono::nanoseconds> read() const {
    char text[100];
    const ssize_t count = file_ >= 0 ? pread(file_, text, sizeof text - 1, 0) : -1;
    if (count <= 0) return std::nullopt;
    text[count] = '\0';
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return std::nullopt;
    return std::chrono::nanoseconds(waiting);
  }

 private:
  int file_;
};

// The threads of this process that wait for peers. Each has a peer at work while it waits, so while
// more than half as many wait as there are processors, one that stays awake takes a peer's.
std::atomic<int> waiting_threads{0};

int processors_for_this_thread() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  return sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
}

// What the thread has seen of its own waits.
struct Seen {
  Seen() { ++waiting_threads; }
  ~Seen() { --waiting_threads; }
  Seen(const Seen&) = delete;
  Seen& operator=(const Seen&) = delete;

  const int processors = processors_for_this_thread();
  TimeWithoutProcessor time_without_processor;
  std::optional<std::chrono::nanoseconds> without_processor = time_without_processor.read();
  Clock::time_point contended{};
  bool answered_in_time = true;

  bool worth_staying_awake(Clock::time_point now) {
    if (2 * waiting_threads > processors) return false;
    const auto before = std::exchange(without_processor, time_without_processor.read());
    if (!before || !without_processor || *without_processor - *before > kWaitedForProcessor) {
      contended = now;
    }
    return answered_in_time && now - contended >= kAfterContention;
  }
};

}  // namespace

int poll_awake(std::span<pollfd> descriptors, std::chrono::milliseconds timeout,
               std::chrono::microseconds awake) {
  if (descriptors.empty()) return poll(nullptr, 0, int(timeout.count()));
  thread_local Seen seen;
  const Clock::time_point start = Clock::now();
  const Clock::time_point awake_until = start + awake;
  int ready = 0;
  if (seen.worth_staying_awake(start)) {
    do {
      ready = poll(descriptors.data(), descriptors.size(), 0);
    } while (ready == 0 && Clock::now() < awake_until);
  }
  if (ready == 0) ready = poll(descriptors.data(), descriptors.size(), int(timeout.count()));
  seen.answered_in_time = ready > 0 && Clock::now() < awake_until;
  return ready;
}

}  // namespace network
