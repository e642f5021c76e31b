// Makes each variety of request that the agent knows.
//
// What the agent would refuse or cut short is refused here, by a std::runtime_error that says what
// to give instead. An empty `name` stands for one made from the request's first file.
#pragma once

#include <optional>
#include <string>

#include "server/requests/queue.h"

namespace server {

struct Change {
  std::string file;    // a packed file in FILESERV: its name there, or its path on the host
  std::string target;  // a DOS directory
  bool selected = true;
};

struct InstallOrder {
  std::string name;
  std::vector<Change> changes;
  control::BackupMode backup = control::BackupMode::required;
  bool discard_backup = false;
  bool check_space = true;
  std::optional<std::string> trial_directory;  // unpack here instead, until it is promoted
};

struct ExecuteOrder {
  std::string name;
  std::string program;  // in FILESERV, like a change
  std::vector<std::string> arguments;
  bool batch_file = false;  // run the .BAT file of the same name instead
};

// The backup of entry n is called after the request: CMF00001.BKn.
Request install_request(const std::filesystem::path& server, const InstallOrder& order,
                        const std::string& id);
// Moves what a trial install unpacked into its proper target, and runs its programs. An empty
// `name` stands for the trial's. Each install is removed or promoted once.
Request promote_request(const Queue& queue, const QueuedRequest& trial, const std::string& name);
Request remove_request(const Queue& queue, const QueuedRequest& install, bool check_space);
Request execute_request(const std::filesystem::path& server, const ExecuteOrder& order);
Request restart_request(const std::string& name, bool cancelled);

}  // namespace server
