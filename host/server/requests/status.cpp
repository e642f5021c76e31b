#include "server/requests/status.h"

#include <iomanip>
#include <set>
#include <sstream>

#include "control/alerts.h"
#include "redirector/names.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace control;

constexpr std::string_view kKindWords[] = {"install", "remove", "execute", "restart"};

// clang-format off
constexpr std::pair<Alert, std::string_view> kAlertWords[] = {
    {alert::kNotAuthorized,       "the program was not authorized"},
    {alert::kProgramFailed,       "the program failed"},
    {alert::kCancelled,           "cancelled by the server"},
    {alert::kRestartBlocked,      "a diskette blocks the restart that a program asked for"},
    {alert::kCannotProceed,       "the change or its program cannot be used as it is"},
    {alert::kListNotDeleted,      "the trial product's list could not be deleted"},
    {alert::kRefusedByProgram,    "the program refused to run"},
    {alert::kProgramNotFound,     "the program was not found"},
    {alert::kFileUnavailable,     "a file is missing, damaged or protected"},
    {alert::kNoRoom,              "there is no room on the disk or in memory"},
    {alert::kOutOfMemory,         "there is not enough memory for the program"},
    {alert::kDriveNotReady,       "a drive is not ready"},
    {alert::kResourceUnavailable, "an install program failed, or the server was lost"},
    {alert::kResourceExhausted,   "a disk is full, or the server was lost"},
    {alert::kSystemFault,         "the program met a system fault"},
    {alert::kDisketteInDrive,     "a diskette blocks the restart"},
    {alert::kDiskError,           "a file could not be read or written"},
    {alert::kBadParameters,       "the change's parameters are wrong"},
    {alert::kBadFile,             "a file that the request names is missing or unusable"},
};
// clang-format on

std::string dotted(const NameParts& parts) {
  std::string name;
  const std::string_view field = parts.view();
  for (std::size_t at = 0; at < field.size() && field[at] != ' '; at += kNamePartSize) {
    const std::string_view part = field.substr(at, kNamePartSize);
    name.append(name.empty() ? "" : ".").append(part.substr(0, part.find(' ')));
  }
  // The workstation can write to these files; it must not write to our terminal.
  for (char& c : name) c = std::isprint(u8(c)) ? c : '?';
  return name;
}

std::string alert_words(const AlertArea& area) {
  std::ostringstream text;
  text << "alert " << area.type << '/' << area.detail;
  for (const auto& [known, words] : kAlertWords) {
    if (known.type == area.type && known.detail == area.detail) text << ": " << words;
  }
  if (const std::string name = dotted(area.name); !name.empty()) text << " (" << name << ')';
  return text.str();
}

std::string install_result(const RequestHeader& header) {
  const StateArea& state = header.state;
  const bool backup_stays = state.keeps_backup();
  if (!state.failed) {
    if (backup_stays) return "installed; the backup is kept";
    return state.backup_discarded == Answer::yes ? "installed; the backup was discarded"
                                                 : "installed; no backup";
  }
  if (state.space == SpaceStatus::not_enough) return "not enough space; nothing was changed";
  if (state.backup_incomplete) return "the backup failed; nothing was changed";
  if (state.restored == Answer::yes) return "rolled back from the backup";
  return backup_stays ? "not rolled back; `skvr-server remove` puts the backup back"
                      : "not rolled back";
}

std::vector<std::string> details(const QueuedRequest& queued) {
  std::vector<std::string> lines;
  if (queued.request && queued.request->header.alert.raised) {
    lines.push_back(alert_words(queued.request->header.alert));
  }
  if (queued.stage == Stage::refused) {
    lines.emplace_back("the agent could not work with it: see its LOG/ERROR.DAT");
  }
  if (queued.stage != Stage::ended || !queued.request) return lines;

  const Request& request = *queued.request;
  if (request.header.kind.kind() == Kind::install) lines.push_back(install_result(request.header));
  if (request.program) lines.push_back("result " + std::to_string(request.program->result));
  for (std::size_t i = 0; i < request.entries.size(); ++i) {
    const u16 word = request.header.state.result_word[i];
    if (!request.header.state.program_ran[i] || word == 0) continue;
    std::ostringstream line;
    line << "the program of " << dotted(request.entries[i].name) << " reported " << std::hex
         << std::uppercase << std::setw(4) << std::setfill('0') << word << 'h';
    lines.push_back(line.str());
  }
  if (request.header.state.failed_severely) {
    lines.emplace_back("a step failed severely: see its LOG/ERROR.DAT");
  }
  return lines;
}

std::string_view verdict(const QueuedRequest& queued) {
  if (queued.stage == Stage::waiting) return "waiting";
  if (queued.stage == Stage::refused) return "ERR";
  return queued.request && !queued.request->header.state.failed ? "done" : "failed";
}

void print(const std::string& workstation, const QueuedRequest& queued, std::ostream& out) {
  const auto kind = queued.request ? queued.request->header.kind.kind() : std::nullopt;
  out << std::left << std::setw(9) << workstation << std::setw(10) << queued.id << std::setw(9)
      << verdict(queued) << (kind ? kKindWords[int(*kind)] : "(malformed)")
      << (queued.request ? ' ' + dotted(queued.request->header.name) : "") << '\n';
  for (const std::string& line : details(queued)) out << std::setw(28) << "" << line << '\n';
}

}  // namespace

void print_status(const fs::path& server, const std::string& workstation, std::ostream& out) {
  if (!fs::is_directory(server)) {
    throw std::runtime_error("there is no server folder " + server.string() +
                             ": name the one that `serve` was given");
  }
  std::set<std::string> names;
  std::error_code none_yet;
  for (const auto& entry : fs::directory_iterator(server / "REQREPLY", none_yet)) {
    const std::string name = entry.path().filename();
    if (redirector::check_name(name) == redirector::Result::ok) names.insert(name);
  }
  if (!workstation.empty()) names = {workstation};

  bool any = false;
  for (const std::string& name : names) {
    const Queue queue(server, name);
    for (const QueuedRequest& queued : queue.list()) {
      print(queue.folder().filename(), queued, out);
      any = true;
    }
  }
  if (!any) out << "No requests.\n";
}

}  // namespace server
