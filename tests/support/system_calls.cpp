/*
 * Uses seccomp filters to make one system call fail or wait. Program writes the filter and
 * installs it on the thread that asks. A refused call gets its error from the kernel with no
 * further help. For held calls, a new thread installs the filter and passes the listening
 * descriptor back through a promise, and the caller's thread then answers each call until the body
 * has ended.
 */
#include "support/system_calls.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace test {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0;  // not known here: no filter is set up
#endif

// A filter that gives `action` to the calls `number`, and lets every other call through.
class Program {
 public:
  // The architecture is tested first because the same number means different calls on different
  // ones. The result is six instructions: load, jump, load, jump, `action`, allow.
  Program(long number, std::uint32_t action) {
    load(offsetof(seccomp_data, arch));
    unless_equal(kArchitecture);
    load(offsetof(seccomp_data, nr));
    unless_equal(std::uint32_t(number));
    code_.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    // Every "unless" leads here.
    for (const std::size_t jump : to_the_end_) {
      // A jump counts from the instruction after it. With five instructions so far, the jump at 1
      // gets 3 and the jump at 3 gets 1, and both land on 5, the "allow" that is added next.
      code_[jump].jf = std::uint8_t(code_.size() - jump - 1);
    }
    code_.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }

  // Answers what the kernel does: -1, or a descriptor to hear the calls through.
  int install(unsigned flags) {
    // Without this promise to gain no privileges, the kernel takes filters only from a privileged
    // thread.
    if (kArchitecture == 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    const sock_fprog program{.len = std::uint16_t(code_.size()), .filter = code_.data()};
    return int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
  }

 private:
  void load(std::uint32_t offset) { code_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
  void unless_equal(std::uint32_t value) {
    // Notes where the jump is about to go. On a match it falls through to the next instruction,
    // and the other distance is filled in once the end is known.
    to_the_end_.push_back(code_.size());
    code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 0));
  }

  std::vector<sock_filter> code_;
  std::vector<std::size_t> to_the_end_;
};

// How long the loop in hold_system_calls() may take to notice that the body has ended, since
// nothing arrives on the listener to say so.
constexpr int kPollMilliseconds = 10;

}  // namespace

bool refuse_system_call(long number, int error) {
  // The error travels in the low 16 bits of the action, and the mask keeps it from changing the
  // rest.
  Program program(number, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA));
  return program.install(0) == 0;
}

int hold_system_calls(long number, const OnCall& on_call, const std::function<void()>& body) {
  std::promise<int> listening;
  std::atomic<bool> done = false;
  std::thread held([&] {
    // Installed on this thread and not the caller's, which must be free to make the same call
    // while it answers.
    const int listener =
        Program(number, SECCOMP_RET_USER_NOTIF).install(SECCOMP_FILTER_FLAG_NEW_LISTENER);
    // Handed over before the body runs, because the first held call waits until the caller's
    // thread answers it.
    listening.set_value(listener);
    if (listener >= 0) body();
    done = true;
  });
  const int listener = listening.get_future().get();

  int held_calls = 0;
  // The held thread waits for each answer, so it cannot end while a call is unanswered.
  while (listener >= 0 && !done) {
    pollfd ready{.fd = listener, .events = POLLIN};
    if (poll(&ready, 1, kPollMilliseconds) <= 0 || !(ready.revents & POLLIN)) continue;
    // The kernel refuses to fill a structure that is not all zeros.
    seccomp_notif call{};
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
    ++held_calls;
    const int error = on_call(call.data);
    // The kernel wants the error negated: ENOENT, 2, is sent as -2 and the held thread sees
    // ENOENT. For 0 the flag lets the real call go ahead.
    seccomp_notif_resp answer{
        .id = call.id,
        .val = 0,
        .error = -error,
        .flags = error == 0 ? std::uint32_t{SECCOMP_USER_NOTIF_FLAG_CONTINUE} : 0};
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
  }
  // Joined even when no filter was set up, as a thread object may not be destroyed while joinable.
  // The listener closes after that, because a held call without one fails with ENOSYS.
  held.join();
  if (listener < 0) return -1;
  close(listener);
  return held_calls;
}

}  // namespace test
