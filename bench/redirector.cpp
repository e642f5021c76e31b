// Reading a file of 100 MB from the server, all the way from the call layer, beside a loop that
// does nothing but ask for blocks of the same size over loopback TCP. Both ends of the loop wait
// for each other as the PC and the server do, so that the row measures the layers and not the
// waits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "network/connection.h"
#include "network/waiting.h"
#include "platform/runtime/file_handle.h"
#include "support/served.h"
#include "table.h"

namespace {

constexpr std::size_t kFileSize = 100 << 20;

void through_redirector(benchmark::State& state, std::size_t block_size) {
  test::Workstation workstation;
  const test::Served served(workstation);
  served.write("FILESERV/BIG", std::string(kFileSize, 'x'));
  workstation.power_on();
  served.attach('Z', "FILESERV");
  std::vector<std::byte> block(block_size);
  for ([[maybe_unused]] auto iteration : state) {
    const auto file = platform::FileHandle::open(R"(Z:\BIG)");
    std::size_t total = 0;
    while (const std::size_t count = file->read(block).value_or(0)) total += count;
    if (total != kFileSize) throw std::runtime_error("the read has failed");
  }
}

void wait_awake(const network::Socket& socket, std::chrono::microseconds awake) {
  pollfd readable{socket.get(), POLLIN, 0};
  network::poll_awake({&readable, 1}, std::chrono::milliseconds(-1), awake);
}

void bare_loop(benchmark::State& state, std::size_t block_size) {
  const network::Socket listener = network::listen_at("127.0.0.1:0");
  const network::Socket client = network::start_connecting(network::local_address(listener));
  fcntl(client.get(), F_SETFL, 0);
  std::vector<std::byte> block(block_size);
  redirector::wire::Transfer request{};

  const std::jthread server([&listener, block, request]() mutable {
    pollfd listening{listener.get(), POLLIN};
    poll(&listening, 1, -1);
    const network::Socket socket = network::accept_from(listener);
    for (;;) {
      wait_awake(socket, network::kWorkBetweenRequests);
      if (recv(socket.get(), &request, sizeof request, MSG_WAITALL) <= 0) break;
      send(socket.get(), block.data(), block.size(), 0);
    }
  });
  for ([[maybe_unused]] auto iteration : state) {
    for (std::size_t total = 0; total < kFileSize; total += block.size()) {
      send(client.get(), &request, sizeof request, 0);
      wait_awake(client, network::kAnswerTime);
      recv(client.get(), block.data(), block.size(), MSG_WAITALL);
    }
  }
  shutdown(client.get(), SHUT_RDWR);
}

BENCHMARK_CAPTURE(through_redirector, small, 4 << 10)->Iterations(1);
BENCHMARK_CAPTURE(bare_loop, small, 4 << 10)->Iterations(1);
BENCHMARK_CAPTURE(through_redirector, large, 32 << 10)->Iterations(1);
BENCHMARK_CAPTURE(bare_loop, large, 32 << 10)->Iterations(1);

const bench::Rows rows{
    {"read in 4 KB blocks, time over bare TCP", "through_redirector/small", "bare_loop/small",
     bench::at_most(2)},
    {"read in 32 KB blocks, time over bare TCP", "through_redirector/large", "bare_loop/large",
     bench::at_most(2)},
};

}  // namespace
