// How a connection waits for its peer: for as long as it is told, and without spending processor
// time on a peer that says nothing.
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/socket.h>

#include <atomic>
#include <barrier>
#include <ctime>
#include <thread>

#include "network/connection.h"

namespace network {
namespace {

using namespace std::chrono_literals;

// Both ends block.
std::pair<Socket, Socket> connected_pair() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw std::runtime_error("socketpair");
  return {Socket(ends[0]), Socket(ends[1])};
}

std::chrono::duration<double> thread_time() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Awake, the wait is poll's; asleep, it is the socket's.
TEST(Waiting, AReadGivesUpAfterItsPatienceAndThenWaitsOnForEver) {
  for (const std::chrono::microseconds awake : {0us, kWorkBetweenRequests}) {
    auto [ours, theirs] = connected_pair();
    Connection connection(std::move(ours), awake);
    connection.set_patience(100ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.receive(), std::nullopt) << awake;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << awake;
    EXPECT_FALSE(connection.ended()) << awake;

    connection.set_patience(-1ms);
    const std::jthread late([&theirs] {
      std::this_thread::sleep_for(300ms);
      send(theirs.get(), "\0\0\0\1!", 5, 0);
    });
    const std::optional<Packet> packet = connection.receive();
    ASSERT_NE(packet, std::nullopt) << awake;
    EXPECT_EQ(machine::as_text(packet->body), "!");
  }
}

// Each wait would otherwise stay awake for all of its moment before it sleeps.
TEST(Waiting, APeerThatSaysNothingCostsNoProcessorTime) {
  auto [ours, theirs] = connected_pair();
  pollfd readable{ours.get(), POLLIN, 0};
  const auto before = thread_time();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(poll_awake({&readable, 1}, 2ms, kWorkBetweenRequests), 0);
  EXPECT_LT(thread_time() - before, 10ms);
}

// As a server with more workstations than processors: each wait would take a processor from a peer.
TEST(Waiting, ThreadsThatWaitForMorePeersThanHalfTheProcessorsDoNotStayAwake) {
  cpu_set_t processors;
  ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
  const int count = CPU_COUNT(&processors);
  std::barrier all_waiting(count);
  std::atomic<double> spent = 0;
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&] {
        auto [answered, theirs] = connected_pair();
        auto [silent, its_peer] = connected_pair();
        send(theirs.get(), "!", 1, 0);
        pollfd readable{answered.get(), POLLIN, 0};
        EXPECT_EQ(poll_awake({&readable, 1}, 0ms, kWorkBetweenRequests), 1);
        all_waiting.arrive_and_wait();
        readable.fd = silent.get();
        const auto before = thread_time();
        EXPECT_EQ(poll_awake({&readable, 1}, 0ms, kWorkBetweenRequests), 0);
        spent = spent + (thread_time() - before).count();
        all_waiting.arrive_and_wait();  // none has ended its waits before all are done
      });
    }
  }
  EXPECT_LT(spent, count * 0.25e-3);
}

}  // namespace
}  // namespace network
