#include <CLI/CLI.hpp>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <iostream>

#include "command_line.h"
#include "server/commands.h"
#include "server/server.h"

namespace server {
namespace {

// Every workstation takes a socket and its open files.
void allow_many_descriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Each line begins with the local time, as 2026-12-24 18:30:00.
void print_line(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char time[sizeof "2026-12-24 18:30:00"] = "";
  std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", localtime_r(&now, &local));
  std::cout << time << ' ' << line << '\n' << std::flush;
}

// Every signal that would end the process, and that comes from outside it rather than from a fault
// of its own: a closed terminal's SIGHUP as much as SIGTERM.
sigset_t stopping_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT}) {
    sigaddset(&signals, number);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&signals, number);
  return signals;
}

// Such as SIGHUP; a real-time signal has no name of its own.
std::string signal_name(int number) {
  const char* name = sigabbrev_np(number);
  return name != nullptr ? "SIG" + std::string(name) : "signal " + std::to_string(number);
}

void serve(Options options) {
  allow_many_descriptors();
  // Neither a reader of the log that has gone nor a file that is too large may end the server.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Blocked before any thread starts, these reach nobody but the wait below.
  const sigset_t stop = stopping_signals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  options.log = print_line;
  std::optional<Server> server(std::move(options));
  const std::string name = server->name();
  int received = 0;
  sigwait(&stop, &received);
  server.reset();
  print_line(name + " has stopped, on " + signal_name(received));
}

}  // namespace

void add_serve_command(CLI::App& app) {
  const auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand("serve", "Serve workstations until interrupted");
  command
      ->add_option("DIR", options->directory, "The server's folder, of its own; made when missing")
      ->required();
  command->add_option("--name", options->name, "The name that workstations call")->required();
  command
      ->add_option("--listen", options->listen,
                   "Address and port; port 0 picks a free one. There is no login, so whoever can "
                   "reach the address can change the server's files")
      ->capture_default_str();
  command
      ->add_option(
          "--disk-size", options->disk_size,
          "Let FILESERV, IMAGEA, IMAGEB and each workstation's folder in REQREPLY hold at most "
          "this many bytes, such as 1MB; K, M and G are of 1024. The agent takes a disk with "
          "60,000 bytes or fewer free for full")
      ->transform(host::number_option(
          host::byte_count,
          "is no size: give a whole number of bytes, perhaps with a unit, such as "
          "1MB"))
      ->check(CLI::Validator(
          [](const std::string& bytes) -> std::string {
            return std::strtoull(bytes.c_str(), nullptr, 10) == 0
                       ? "a disk of no bytes holds nothing: give a size such as 1MB"
                       : "";
          },
          "SIZE"));
  command
      ->add_option("--country", options->country,
                   "The workstations' country code, for double-byte file names")
      ->transform(country_code())
      ->capture_default_str();
  command->callback([options] { serve(*options); });
}

}  // namespace server
