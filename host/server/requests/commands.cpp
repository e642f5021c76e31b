#include "server/requests/commands.h"

#include <iostream>
#include <memory>
#include <optional>

#include "command_line.h"
#include "server/requests/compose.h"
#include "server/requests/status.h"

namespace server {
namespace {

using control::BackupMode;

// What the subcommands are given. It lives as long as their callbacks.
struct Arguments {
  std::string server;
  std::string workstation;
  std::string name;
  std::optional<std::string> request;  // given, if only as an empty word, to remove or promote it
  bool no_space_check = false;
  bool cancelled = false;
  std::vector<std::string> files_and_targets;
  std::vector<std::size_t> unselected;
  std::string backup = "required";
  InstallOrder install;
  ExecuteOrder execute;
};
using Compose = Request (*)(const Arguments&, const Queue&, const std::string& id);

const std::map<std::string, BackupMode>& backup_modes() {
  static const std::map<std::string, BackupMode> modes{{"required", BackupMode::required},
                                                       {"attempted", BackupMode::attempted},
                                                       {"none", BackupMode::none}};
  return modes;
}

Request install(const Arguments& given, const Queue& queue, const std::string& id) {
  if (given.request) return promote_request(queue, queue.find(*given.request), given.name);

  const std::vector<std::string>& words = given.files_and_targets;
  if (words.size() % 2 != 0) {
    throw std::runtime_error("give a TARGET behind " + words.back() + R"(, such as 'C:\APP')");
  }
  InstallOrder order = given.install;
  for (std::size_t i = 0; i < words.size(); i += 2)
    order.changes.push_back({words[i], words[i + 1]});
  for (const std::size_t number : given.unselected) {
    if (number == 0 || number > order.changes.size()) {
      throw std::runtime_error("--unselected: there is no change " + std::to_string(number));
    }
    order.changes[number - 1].selected = false;
  }
  order.name = given.name;
  order.backup = backup_modes().at(given.backup);
  order.check_space = !given.no_space_check;
  return install_request(given.server, order, id);
}

Request remove(const Arguments& given, const Queue& queue, const std::string&) {
  return remove_request(queue, queue.find(given.request.value()), !given.no_space_check);
}

Request execute(const Arguments& given, const Queue&, const std::string&) {
  ExecuteOrder order = given.execute;
  order.name = given.name;
  return execute_request(given.server, order);
}

Request restart(const Arguments& given, const Queue&, const std::string&) {
  return restart_request(given.name, given.cancelled);
}

class Commands {
 public:
  explicit Commands(CLI::App& app) : app_(app) {}

  void add_install() {
    CLI::App& command = add_writer("install", "Ask for changes to be installed", install);
    auto* changes = command.add_option(
        "FILE_AND_TARGET", given_->files_and_targets,
        R"(Up to 7 pairs: a packed file in DIR/FILESERV and a DOS directory, as in APP.PKG 'C:\APP')");
    add_name(command);
    // Each of these shapes the changes, and a promote takes them as the trial had them.
    const std::vector<CLI::Option*> shaping{
        changes,
        command.add_option("--backup", given_->backup, "Of what the changes replace")
            ->check(CLI::IsMember(backup_modes()))
            ->capture_default_str(),
        command.add_flag("--discard-backup", given_->install.discard_backup,
                         "Delete the backup once the files are in place"),
        add_space_check(command),
        command
            .add_option("--unselected", given_->unselected, "List change N, but do not install it")
            ->transform(host::number_option(control::kMaxEntries))
            ->allow_extra_args(false),
        command.add_option("--trial", given_->install.trial_directory,
                           "Unpack into this DOS directory, to be promoted or removed later")};
    auto* promote = command
                        .add_option("--promote", given_->request,
                                    "Move the trial install of this request, such as CMF00003 or "
                                    "3, into its target")
                        ->type_name("REQUEST");
    for (CLI::Option* option : shaping) promote->excludes(option);
  }

  void add_remove() {
    CLI::App& command =
        add_writer("remove", "Ask for an install to be undone from its backup", remove);
    command.add_option("REQUEST", given_->request, "The install, such as CMF00001 or 1")
        ->required();
    add_space_check(command);
  }

  void add_execute() {
    CLI::App& command = add_writer("execute", "Ask for a program to be run", execute);
    command.add_option("PROGRAM", given_->execute.program, "A .COM, .EXE or .BAT in DIR/FILESERV")
        ->required();
    command.add_option("ARGUMENTS", given_->execute.arguments,
                       "Its command tail; put -- before one that begins with a dash");
    add_name(command);
    command.add_flag("--batch", given_->execute.batch_file,
                     "Run the .BAT of that name instead, which alone need be there");
  }

  void add_restart() {
    CLI::App& command = add_writer("restart", "Ask for the workstation to be restarted", restart);
    add_name(command);
    command.add_flag("--cancelled", given_->cancelled, "Have it end as failed, without a restart");
  }

  void add_status() {
    CLI::App& command = add("status", "List requests as waiting, done, failed or ERR");
    command.add_option("WORKSTATION", given_->workstation, "Only this one's");
    command.callback([given = given_] {
      print_status(server_folder(given->server), given->workstation, std::cout);
    });
  }

 private:
  CLI::App& add(const std::string& name, const std::string& purpose) {
    CLI::App& command = *app_.add_subcommand(name, purpose);
    command.add_option("DIR", given_->server, "The server's folder")->required();
    return command;
  }

  CLI::App& add_writer(const std::string& name, const std::string& purpose, Compose compose) {
    CLI::App& command = add(name, purpose);
    command.add_option("WORKSTATION", given_->workstation, "Its name, such as WS01")->required();
    command.callback([given = given_, compose] {
      const Queue queue(server_folder(given->server), given->workstation);
      const bool reached = queue.has_been_reached();
      const std::string id = queue.add([&](auto& next) { return compose(*given, queue, next); });
      const std::string workstation = queue.folder().filename().string();
      std::cout << id << " waits for " << workstation << ".\n";
      if (!reached) {
        std::cout << workstation << " has not reached this server yet; the request waits all "
                  << "the same, for a workstation of that name.\n";
      }
    });
    return command;
  }

  void add_name(CLI::App& command) {
    // A workstation would show other bytes as other characters, or obey them as controls.
    const CLI::Validator printable(
        [](const std::string& name) -> std::string {
          if (name.find(' ') != name.npos) {
            return "'" + name +
                   "' has a blank, which a request's name cannot hold: join its "
                   "words by dots, such as EDITOR.2.0";
          }
          const bool plain = std::ranges::all_of(name, [](u8 c) { return c > ' ' && c < 0x7F; });
          return plain ? ""
                       : "'" + name +
                             "' holds a character beyond ASCII or a control: use "
                             "letters, digits and signs of ASCII alone, such as EDITOR.2.0";
        },
        "");
    command
        .add_option("--name", given_->name,
                    "What the logs call the request, in ASCII, such as EDITOR.2.0")
        ->check(printable);
  }

  CLI::Option* add_space_check(CLI::App& command) {
    return command.add_flag("--no-space-check", given_->no_space_check,
                            "Do not check the free space first");
  }

  CLI::App& app_;
  std::shared_ptr<Arguments> given_ = std::make_shared<Arguments>();
};

}  // namespace

void add_request_commands(CLI::App& app) {
  Commands commands(app);
  commands.add_install();
  commands.add_remove();
  commands.add_execute();
  commands.add_restart();
  commands.add_status();
}

}  // namespace server
