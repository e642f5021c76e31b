// skvr-workstation: sets a workstation up, powers it on, and starts its programs.
#include <iostream>

#include "command_line.h"
#include "launcher/environment.h"
#include "launcher/init.h"
#include "launcher/run.h"
#include "network/socket.h"
#include "platform/config/loader_line.h"
#include "redirector/names.h"

namespace {

// These answer what is wrong, as CLI11 expects of a check.

std::string check_name(const std::string& name) {
  if (redirector::check_name(name) != redirector::Result::ok) {
    return "'" + name + "' is no network name: use 1 to 8 letters, digits, #, $ or @";
  }
  if (launcher::upper(name).find(platform::kRemark) != std::string::npos) {
    return "choose a name without REM, which would make a remark of the loader's line";
  }
  return {};
}

std::string check_server(const std::string& server) {
  const std::size_t equals = server.find('=');
  if (equals == std::string::npos || !network::is_address(server.substr(equals + 1))) {
    return "expected NAME=ADDRESS:PORT, such as SERVER1=127.0.0.1:1139";
  }
  return check_name(server.substr(0, equals));
}

std::string check_folder(const std::string& folder) {
  return folder.empty() ? "is empty: name the workstation's folder, such as ws" : "";
}

// The folder as a POSIX shell reads it back, and not as an option: only plain characters go bare.
std::string quoted_for_a_shell(std::string folder) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@%+=:,./_-";
  if (folder.starts_with('-')) folder.insert(0, "./");
  if (!folder.empty() && folder.find_first_not_of(kPlain) == std::string::npos) return folder;
  std::string quoted = "'";
  for (const char c : folder) quoted += c == '\'' ? std::string(R"('\'')") : std::string(1, c);
  return quoted + "'";
}

// What the subcommands are given, and the status that they leave.
struct Job {
  std::string folder;
  std::string name;
  std::string server;
  std::string program;
  std::vector<std::string> arguments;
  int status = 0;
};

void add_init(CLI::App& app, Job& job) {
  CLI::App& command = *app.add_subcommand("init", "Set a workstation up, ready to run");
  command.add_option("DIR", job.folder, "Its folder, made when missing, outside any server's")
      ->required()
      ->check(check_folder);
  command.add_option("--name", job.name, "Its network name, such as WS01")
      ->required()
      ->check(check_name);
  command.add_option("--server", job.server, "Its server, such as SERVER1=127.0.0.1:1139")
      ->required()
      ->check(check_server);
  command.footer("DIR/C is then drive C:, and DIR/machine.ini describes the hardware.");
  command.callback([&job] {
    const std::size_t equals = job.server.find('=');
    const std::string server = job.server.substr(0, equals);
    const std::string address = job.server.substr(equals + 1);
    launcher::init(job.folder, launcher::standard_hardware(server, address), job.name, server);
    std::cout << launcher::upper(job.name) << " is set up. Start it with: skvr-workstation run "
              << quoted_for_a_shell(job.folder) << '\n';
  });
}

void add_run(CLI::App& app, Job& job) {
  CLI::App& command =
      *app.add_subcommand("run", "Power on, and work through the server's requests");
  command.add_option("DIR", job.folder, "The workstation's folder")
      ->required()
      ->check(check_folder);
  command.footer(
      "Ends with 0 when nothing is left to do, or the server could not be reached at the start;\n"
      "214 when an install failed, the agent could not start, a request became ERR, or one has to\n"
      "wait (as when the server was lost during the run); 1 after a break key; 70 when a program\n"
      "crashed; and 2, starting nothing, when C:\\SKVR\\BIN lacks QXLSKVR2.BAT or COMMAND.COM,\n"
      "as after agentdel. `skvr-server status` has the verdict on each request.");
  command.callback([&job] { job.status = launcher::run(job.folder, std::cout); });
}

void add_exec(CLI::App& app, Job& job) {
  CLI::App& command = *app.add_subcommand("exec", "Run one program, and end with its exit code");
  command.add_option("DIR", job.folder, "The workstation's folder")
      ->required()
      ->check(check_folder);
  command
      .add_option("PROGRAM", job.program,
                  R"(The DOS path of a .COM, .EXE or .BAT, in quotes: 'C:\SKVR\BIN\INSAGENT.EXE')")
      ->required();
  command.add_option("ARGUMENTS", job.arguments, "Its command tail");
  command.positionals_at_end();
  command.footer(
      "The server's drives are not attached: `skvr-server execute` runs a program from there.\n"
      "Ends with 127 when the program cannot be loaded, and 255 when it crashes or is aborted\n"
      "after a critical error.");
  command.callback(
      [&job] { job.status = launcher::exec(job.folder, job.program, job.arguments, std::cerr); });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("A DOS workstation with the Skelvorantis agent on it.", "skvr-workstation");
  Job job;
  add_init(app, job);
  add_run(app, job);
  add_exec(app, job);
  app.footer(
      "Begin with: skvr-workstation init DIR --name WS01 --server SERVER1=127.0.0.1:1139\n"
      "Each command has --help.");
  const int refusal = host::obey(app, argc, argv);
  return refusal != 0 ? refusal : job.status;
}
