#include "server/requests/compose.h"

#include <algorithm>

#include "folder/folder.h"
#include "server/requests/history.h"
#include "server/requests/twins.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace control;

// What the server calls its own folders. The agent replaces these by the drives it has attached.
constexpr std::string_view kFileServer = R"(\\SERVER\FILESERV)";
constexpr std::string_view kRequestReply = R"(\\SERVER\REQREPLY\)";

// In an entry's result word: run its install program, if it has one, from the start.
constexpr u16 kRunProgram = 0xFF00;
constexpr std::size_t kLongestDirectory = 66;
// The agent cuts an execute request's parameters where they and the program's path exceed this.
constexpr std::size_t kLongestCommand = 108;

void require(bool condition, const std::string& complaint) {
  if (!condition) throw std::runtime_error(complaint);
}

std::string upper(std::string_view text) { return folder::Charset().upper(text); }

NameParts name_parts(const std::string& name) {
  std::string parts;
  for (const std::string_view part : folder::Charset().split(name, ".")) {
    require(!part.empty() && part.size() <= kNamePartSize && part.find(' ') == part.npos &&
                parts.size() < sizeof(NameParts),
            "'" + name +
                "' is no request name: use up to 10 words of up to 16 characters, "
                "joined by dots, such as EDITOR.2.0");
    parts.append(part).append(kNamePartSize - part.size(), ' ');
  }
  NameParts field;
  field.fill(parts, ' ');
  return field;
}

bool is_dos_path(std::string_view path) {
  const folder::Charset charset;
  return std::ranges::all_of(charset.split(path), [&](auto name) { return charset.is_name(name); });
}

bool beyond_ascii(std::string_view text) {
  return std::ranges::any_of(text, [](u8 c) { return c > 0x7F; });
}

std::string dos_directory(const std::string& given) {
  // Only the workstation knows which bytes are halves of a character, so such a path stays as it
  // is.
  const bool foreign = beyond_ascii(given);
  std::string path = foreign ? given : upper(given);
  if (!foreign && path.size() > 3 && path.ends_with('\\')) path.pop_back();
  // A blank may be part of a DOS name, but the agent ends a target at it.
  require(path.find(":\\") == 1 && std::isalpha(u8(path[0])) && path.size() <= kLongestDirectory &&
              path.find(' ') == path.npos &&
              (foreign || path.size() == 3 || is_dos_path(path.substr(3))),
          "'" + given +
              "' is no DOS directory: give a drive and 8.3 names, in quotes, "
              "such as 'C:\\APP'");
  return path;
}

// The path within FILESERV, with a backslash in front.
std::string in_file_server(const fs::path& server, const std::string& given) {
  const fs::path root = server / "FILESERV";
  std::string path = given;
  // A host path is taken by where it leads, so that neither a link nor ".." can lead out.
  if (fs::path(given).is_absolute() || (fs::exists(given) && !fs::exists(root / given))) {
    const fs::path within = fs::weakly_canonical(fs::absolute(given))
                                .lexically_relative(fs::weakly_canonical(fs::absolute(root)));
    require(!within.empty() && *within.begin() != ".." && within != ".",
            "'" + given + "' lies outside " + root.string() + ": put it there, under an 8.3 name");
    path = within;
  }
  const bool climbs = std::ranges::any_of(
      fs::path(path), [](const fs::path& part) { return part == "." || part == ".."; });
  const bool on_the_host = !climbs && fs::exists(root / path);
  std::ranges::replace(path, '/', '\\');
  require(
      is_dos_path(path) || !on_the_host,
      "'" + given + "' has no 8.3 name, so no workstation can see it: rename it, such as APP.PKG");
  require(is_dos_path(path) && folder::Folder(root).status(path),
          "'" + given + "' is not in " + root.string() + ": put it there, under an 8.3 name");
  refuse_twins(root, path, given);
  // The entry takes its name from the file.
  require(path.find(' ') == path.npos,
          "'" + given +
              "' has a blank, which no name in a request can hold: rename it, such as A_B.PKG");
  return '\\' + upper(path);
}

// Whether one DOS directory is the other or lies in it, as dos_directory() leaves them: in upper
// case, without a trailing backslash but at a root. Where a path has bytes beyond ASCII, only the
// workstation knows which are halves of a character, so such a pair overlaps only when it is equal.
bool overlap(std::string_view one, std::string_view other) {
  if (one.size() > other.size()) std::swap(one, other);
  if (one == other) return true;
  if (beyond_ascii(one) || beyond_ascii(other) || !other.starts_with(one)) return false;
  return one.ends_with('\\') || other[one.size()] == '\\';
}

std::string base_name(std::string_view path) {
  path.remove_prefix(path.rfind('\\') + 1);
  return std::string(path.substr(0, path.find('.')));
}

Request new_request(FlagWord KindArea::*kind, u16 first_state, const NameParts& name) {
  Request request;
  request.header.file_server_path.fill(kFileServer, ' ');
  request.header.name = name;
  request.header.kind.*kind = true;
  request.header.kind.parameters.fill("", ' ');
  request.header.state.state = first_state;
  request.header.state.space = SpaceStatus::unchecked;
  return request;
}

Request new_install(const NameParts& name, BackupMode backup) {
  Request request = new_request(&KindArea::install, install_state::check_space, name);
  request.header.kind.backup_mode = backup;
  request.header.kind.backup_disposal = BackupDisposal::keep;
  request.header.kind.target_side = TargetSide::workstation;
  request.header.kind.local_target = LocalTarget::given;
  request.header.state.backup_taken = Answer::no;
  return request;
}

void add_entry(Request& request, const Entry& entry, bool selected, u16 result_word) {
  request.header.state.selected[request.entries.size()] = selected;
  request.header.state.result_word[request.entries.size()] = selected ? result_word : 0;
  request.entries.push_back(entry);
}

Entry change_entry(const fs::path& server, const Change& change) {
  const std::string path = in_file_server(server, change.file);
  const auto kilobytes = unpacked_kilobytes(server / "FILESERV", path);
  require(kilobytes.has_value(),
          "'" + change.file + "' is not a whole packed file: `skvr-server pack` makes one");
  Entry entry{};
  entry.install_kind.fill(install_kind::kUnpack);
  entry.type = EntryType::package;
  entry.name = name_parts(base_name(path));
  entry.set_kilobytes(kilobytes.value_or(0));
  entry.change_file.fill(std::string(kFileServer) + path);
  entry.local_target.fill(dos_directory(change.target));
  return entry;
}

const Request& install_of(const QueuedRequest& queued) {
  require(queued.request && queued.request->header.kind.kind() == Kind::install,
          queued.id + " is no install request: `skvr-server status` lists them");
  return *queued.request;
}

// Whether an install keeps backups, made or still to be made. The backup of a trial install is also
// the list of what it unpacked.
void require_backups(const QueuedRequest& queued) {
  const RequestHeader& header = queued.request->header;
  const bool to_come = queued.stage == Stage::waiting && !header.state.failed &&
                       header.kind.backup_mode != BackupMode::none &&
                       !header.kind.discards_backup();
  require(to_come || header.state.keeps_backup(),
          queued.id + " keeps no backup, so there is nothing to go by");
  require(!backup_files(*queued.request).empty(),
          queued.id + " installs nothing: each of its changes is unselected");
}

// A second remove or promote would find the backups gone.
void require_no_successor(const Queue& queue, const QueuedRequest& install) {
  const std::optional<Successor> later = successor_of(install, queue.list());
  if (!later) return;
  const std::string deed = later->removes ? "remove" : "promote";
  throw std::runtime_error(
      later->waiting ? later->id + " waits to " + deed + " " + install.id + " already"
                     : install.id + " has been " + deed + "d by " + later->id + " already");
}

}  // namespace

Request install_request(const fs::path& server, const InstallOrder& order, const std::string& id) {
  require(!order.changes.empty() && order.changes.size() <= kMaxEntries,
          "a request holds 1 to 7 changes, each a FILE and its TARGET");
  const bool trial = order.trial_directory.has_value();

  Request request = new_install({}, order.backup);
  for (const Change& change : order.changes) {
    Entry entry = change_entry(server, change);
    entry.packed_file.fill(std::string(kRequestReply) + id + ".BK" +
                           std::to_string(request.entries.size() + 1));
    if (trial) {
      const std::string trial_directory = dos_directory(*order.trial_directory);
      require(!overlap(trial_directory, entry.local_target.view()),
              "the trial directory " + trial_directory + " and the target " +
                  std::string(entry.local_target.view()) +
                  " overlap: give --trial a directory that is neither the target, nor in it, "
                  "nor holds it");
      entry.file_server_target.fill(trial_directory);
    }
    add_entry(request, entry, change.selected, trial ? 0 : kRunProgram);
  }

  RequestHeader& header = request.header;
  header.name = order.name.empty() ? request.entries[0].name : name_parts(order.name);
  if (order.discard_backup) header.kind.backup_disposal = BackupDisposal::discard;
  if (order.check_space) header.state.space = SpaceStatus::enough;
  if (trial) header.kind.target_side = TargetSide::file_server;
  return request;
}

Request promote_request(const Queue& queue, const QueuedRequest& trial, const std::string& name) {
  const Request& earlier = install_of(trial);
  require(earlier.header.kind.target_side == TargetSide::file_server,
          trial.id + " is no trial install: make one with --trial");
  require(trial.stage != Stage::refused && !earlier.header.state.failed,
          trial.id + " did not succeed: remove it, and install it again");
  require_backups(trial);
  require_no_successor(queue, trial);
  // A backup would take the place of the list that the move goes by.
  Request request =
      new_install(name.empty() ? earlier.header.name : name_parts(name), BackupMode::none);
  for (Entry entry : earlier.entries) {
    entry.install_kind.fill(install_kind::kTrial);
    add_entry(request, entry, earlier.header.state.selected[request.entries.size()], kRunProgram);
  }
  return request;
}

Request remove_request(const Queue& queue, const QueuedRequest& install, bool check_space) {
  const Request& earlier = install_of(install);
  require_backups(install);
  require_no_successor(queue, install);
  const bool trial = earlier.header.kind.target_side == TargetSide::file_server;
  Request request = new_request(&KindArea::remove, remove_state::undo, earlier.header.name);
  if (check_space) request.header.state.space = SpaceStatus::enough;

  const std::vector<std::string> backups = backup_files(earlier);
  for (std::size_t i = 0; i < earlier.entries.size(); ++i) {
    if (!earlier.header.state.selected[i]) continue;
    Entry entry = earlier.entries[i];
    const std::string& backup = backups[request.entries.size()];
    const auto kilobytes = unpacked_kilobytes(queue.folder(), backup);
    require(kilobytes || install.stage == Stage::waiting,
            "the backup " + backup.substr(1) + " of " + install.id +
                " is missing or damaged, so there is nothing to go by");
    entry.install_kind.fill(trial ? install_kind::kTrial : install_kind::kInstalled);
    entry.set_kilobytes(trial ? 0 : kilobytes.value_or(0));
    add_entry(request, entry, true, 0);
  }
  return request;
}

// What the workstation runs: with --batch, the .BAT of the program's name. The runner goes by the
// last four characters of that, and refuses what is not a program before it starts anything.
std::string program_to_run(const ExecuteOrder& order) {
  constexpr std::size_t kExtension = 3;
  std::string program = order.program;
  const bool has_extension =
      program.size() > kExtension && program[program.size() - kExtension - 1] == '.';
  if (order.batch_file) {
    require(has_extension,
            "'" + program + "' has no extension of three letters, which --batch makes .BAT");
    const bool lower = std::islower(u8(program.back()));
    program.replace(program.size() - kExtension, kExtension, lower ? "bat" : "BAT");
  }
  const std::string extension =
      has_extension ? upper(program.substr(program.size() - kExtension)) : "";
  require(extension == "COM" || extension == "EXE" || extension == "BAT",
          "'" + program + "' is no program that a workstation runs: name a .COM, .EXE or .BAT");
  return program;
}

Request execute_request(const fs::path& server, const ExecuteOrder& order) {
  const std::string path = in_file_server(server, program_to_run(order));
  std::string parameters;
  for (const std::string& argument : order.arguments) {
    // The workstation would show other bytes as other characters, and end the line at a control.
    require(std::ranges::all_of(argument, [](u8 c) { return c >= ' ' && c < 0x7F; }),
            "the argument '" + argument +
                "' holds a character beyond ASCII or a control: the program takes letters, "
                "digits, blanks and signs of ASCII alone");
    parameters += (parameters.empty() ? "" : " ") + argument;
  }
  require(std::string("Z:" + path + parameters).size() <= kLongestCommand,
          "the program's path and its arguments exceed 108 characters: put them in a batch file");

  Request request = new_request(&KindArea::execute, execute_state::start,
                                name_parts(order.name.empty() ? base_name(path) : order.name));
  request.header.kind.parameters.fill(parameters, ' ');
  ProgramRecord& record = request.program.emplace();
  record.program.fill(std::string(kFileServer) + path);
  record.run_batch_file = order.batch_file;
  return request;
}

Request restart_request(const std::string& name, bool cancelled) {
  Request request = new_request(&KindArea::restart, restart_state::check_diskettes,
                                name_parts(name.empty() ? "RESTART" : name));
  request.header.state.cancelled = cancelled;
  return request;
}

}  // namespace server
