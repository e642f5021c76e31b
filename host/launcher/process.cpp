#include "launcher/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>

#include "launcher/environment.h"
#include "pc/exec/dos_calls.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSystemPrograms[] = {"insagent", "exeagent", "remagent",
                                                "extrun",   "bootrest", "agentdel"};
constexpr int kBreakSignals[] = {SIGINT, SIGQUIT};
constexpr int kCannotStart = 127;
constexpr int kKilled = 128;

volatile std::sig_atomic_t running_child = 0;

// The terminal signals the child itself; a signal that was sent to us alone is passed on.
void pass_on(int signal, siginfo_t* origin, void*) {
  if (origin->si_code == SI_USER && running_child != 0) kill(running_child, signal);
}

int wait_for(pid_t child) {
  running_child = child;
  struct sigaction passing {};
  passing.sa_sigaction = pass_on;
  passing.sa_flags = SA_SIGINFO | SA_RESTART;
  struct sigaction before[std::size(kBreakSignals)];
  for (std::size_t i = 0; i < std::size(before); ++i) {
    sigaction(kBreakSignals[i], &passing, &before[i]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  for (std::size_t i = 0; i < std::size(before); ++i) {
    sigaction(kBreakSignals[i], &before[i], nullptr);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled + WTERMSIG(status);
}

// "insagent" for C:\SKVR\BIN\INSAGENT.EXE.
std::string executable_name(const std::string& dos_path) {
  std::string name = dos_path.substr(dos_path.find_last_of("\\/:") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](u8 c) { return std::tolower(c); });
  if (name.ends_with(".exe")) name.erase(name.rfind('.'));
  return name;
}

std::string advice_on(machine::Error error) {
  switch (error) {
    using enum machine::Error;
    case file_not_found:
    case path_not_found:
      return R"(there is no such file. Put it into the workstation's folder C, and give its whole )"
             R"(name in quotes, such as 'C:\SETUP.EXE')";
    case bad_format: return "it is no DOS program, or it is cut short";
    case not_enough_memory: return "it does not fit into memory";
    case not_ready: return "the drive is empty. Its kind is set in machine.ini";
    case buffer_too_small: return "its arguments are longer than the 126 characters that DOS takes";
    default: return "DOS error " + std::to_string(u16(error));
  }
}

int execute(const std::string& program, const std::string& tail,
            const pc::Environment& environment) {
  const bool is_batch = upper(program).ends_with(".BAT");
  const auto ending = is_batch ? pc::calls::execute(variable(environment, "COMSPEC"),
                                                    " /C " + program + tail, environment)
                               : pc::calls::execute(program, tail, environment);
  if (ending) return machine::low(*ending);
  std::cerr << "Cannot start " << program << ": " << advice_on(ending.error()) << ".\n";
  return kCannotStart;
}

}  // namespace

Outcome start(const fs::path& workstation, const std::string& dos_path, const Become& become) {
  std::cout.flush();
  std::fflush(nullptr);
  int farewell_pipe[2];
  const pid_t child = pipe2(farewell_pipe, O_NONBLOCK) == 0 ? fork() : -1;
  if (child < 0)
    throw std::system_error(errno, std::generic_category(), "cannot start " + dos_path);
  const auto [reading, writing] = farewell_pipe;

  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv(pc::kWorkstationVariable, workstation.c_str(), 1);
    setenv(pc::kProgramVariable, dos_path.c_str(), 1);
    setenv(pc::kFarewellVariable, std::to_string(writing).c_str(), 1);
    become(dos_path);
    std::_Exit(kCannotStart);
  }

  Outcome outcome{pc::Farewell::none, wait_for(child)};
  pc::Parting parting{};
  if (read(reading, &parting, sizeof parting) == sizeof parting) {
    outcome.farewell = parting.farewell;
    if (parting.refused) outcome.refused_call = parting.refused_call;
  } else {
    // A break key that comes before the PC is on kills the process outright.
    const bool broken = std::ranges::count(kBreakSignals, outcome.exit_code - kKilled) != 0;
    outcome.farewell = broken ? pc::Farewell::break_key : pc::Farewell::none;
  }
  close(reading);
  close(writing);
  return outcome;
}

bool is_system_program(const std::string& dos_path) {
  return std::ranges::count(kSystemPrograms, executable_name(dos_path)) != 0;
}

void become_system_program(const std::string& dos_path) {
  const fs::path executable =
      fs::read_symlink("/proc/self/exe").replace_filename(executable_name(dos_path));
  execl(executable.c_str(), executable.c_str(), nullptr);
  std::cerr << "Cannot start " << executable.string() << ": " << std::strerror(errno)
            << ". It belongs beside skvr-workstation, where `make` puts it.\n";
}

void become_dos_program(const std::string& dos_path, const std::string& arguments) {
  pc::be_program([&](pc::Pc& pc) { return execute(dos_path, arguments, pc.master_environment()); });
}

}  // namespace launcher
