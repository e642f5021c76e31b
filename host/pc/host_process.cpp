/*
 * Runs one DOS program inside this host process, from switching the PC on to the exit code. The
 * settings and the saved environment make the PC, the program is loaded and its main called, and
 * the answer goes through the DOS exit function. The on_end handler then stores the environment,
 * sends the Parting and leaves the process. An exception that reaches be_program is printed
 * instead, and the process ends with kNotStarted.
 */
#include "pc/host_process.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "machine/dos.h"
#include "pc/machine_ini.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// A program may exit with 2 as well, so this code alone does not prove a failed start.
constexpr int kNotStarted = 2;

fs::path environment_file(const fs::path& workstation) { return workstation / "environment"; }

void say(Farewell farewell, const Pc& pc) {
  Parting parting{farewell};
  if (const auto& refused = pc.netbios().refused_call()) {
    parting.refused = true;
    parting.refused_call = *refused;
  }
  const char* descriptor = std::getenv(kFarewellVariable);
  if (descriptor != nullptr &&
      write(std::atoi(descriptor), &parting, sizeof parting) != sizeof parting) {
    std::cerr << "The launcher is gone.\n";
  }
}

void run(const fs::path& workstation, const char* program, const std::function<int(Pc&)>& main) {
  Config config = read_machine_ini(workstation);
  config.host_console = true;
  auto pc = std::make_unique<Pc>(config, saved_environment(workstation).value_or(Environment{}));
  // The handler refers to locals of this frame, which is still there because the handler itself
  // ends the process. It must be set before the program can end. The farewell reads the PC and so
  // comes before the reset.
  pc->on_end = [&](Ending ending) {
    if (ending.restart) {
      fs::remove(environment_file(workstation));
      say(Farewell::restart, *pc);
    } else {
      save_environment(workstation, pc->master_environment());
      say(pc->break_key_pressed() ? Farewell::break_key : Farewell::exited, *pc);
    }
    // As under DOS, the program's frames are abandoned, not unwound.
    pc.reset();
    // _Exit neither flushes the C streams nor runs static destructors, so buffered output would be
    // lost without this.
    std::fflush(nullptr);
    std::_Exit(ending.exit_code);
  };
  pc->load(program);
  machine::Registers exit{.ax = machine::function(machine::Function::exit, u8(main(*pc)))};
  machine::call_dos(exit);
}

}  // namespace

std::optional<Environment> saved_environment(const fs::path& workstation) {
  std::ifstream in(environment_file(workstation));
  if (!in) return std::nullopt;
  Environment environment;
  for (std::string line; std::getline(in, line);) environment.push_back(line);
  return environment;
}

void save_environment(const fs::path& workstation, const Environment& environment) {
  // A missing file differs even from an empty environment, so the file is then created.
  if (saved_environment(workstation) == environment) return;
  std::ofstream out(environment_file(workstation));
  for (const std::string& variable : environment) out << variable << '\n';
  // Output is buffered, so a failed open or write is sure to show only after the flush.
  if (!out.flush())
    throw std::runtime_error("cannot write " + environment_file(workstation).string());
}

void be_program(const std::function<int(Pc&)>& main) {
  const char* workstation = std::getenv(kWorkstationVariable);
  const char* program = std::getenv(kProgramVariable);
  try {
    if (workstation == nullptr || program == nullptr) {
      throw std::runtime_error(
          "This program runs on a workstation: start it with `skvr-workstation run` or `exec`.");
    }
    run(workstation, program, main);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
  }
  std::_Exit(kNotStarted);
}

}  // namespace pc
