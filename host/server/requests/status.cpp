#include "server/requests/status.h"

#include <iomanip>
#include <set>
#include <sstream>

#include "control/alerts.h"
#include "folder/names.h"
#include "redirector/names.h"
#include "server/requests/history.h"
#include "server/requests/request_records.h"
#include "server/requests/twins.h"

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
  std::string name = joined_name(parts);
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

// A workstation's requests, the folder in which they lie, and what its logs tell of them.
struct Surroundings {
  const Queue& queue;
  const std::vector<QueuedRequest>& requests;
  std::optional<RequestRecords>& records;  // read when first asked for: most requests need none

  const RequestRecords& logs() const {
    if (!records) records.emplace(queue, requests);
    return *records;
  }
};

// What has become of the backup that an install kept, or `whole` while it is as it was made.
std::string backup_words(const QueuedRequest& install, const Surroundings& around,
                         const std::string& whole) {
  const auto later = successor_of(install, around.requests);
  if (later && !later->waiting)
    return (later->removes ? "removed by " : "promoted by ") + later->id;
  for (const std::string& backup : backup_files(*install.request)) {
    if (!unpacked_kilobytes(around.queue.folder(), backup)) return "the backup is gone";
  }
  return later && later->removes ? later->id + " waits to put the backup back" : whole;
}

// Whether a failed install stopped before it came to its entries, which leaves the workstation as
// it was. Every later failure leaves a mark: a backup taken, or an alert from a backup or an entry
// that failed. Only the check of the targets fails without one. The move of a trial product can,
// so it is left out.
bool stopped_before_entries(const Request& install) {
  const RequestHeader& header = install.header;
  if (header.state.backup_taken == Answer::yes || header.state.backup_incomplete ||
      promotes(install)) {
    return false;
  }
  switch (header.kind.backup_mode) {
    case BackupMode::required: return true;  // its entries come only after a backup
    case BackupMode::attempted: return !header.alert.raised;
    default: return !header.alert.raised && !header.state.failed_severely;
  }
}

std::string install_result(const QueuedRequest& install, const Surroundings& around) {
  const Request& request = *install.request;
  const StateArea& state = request.header.state;
  if (!state.failed) {
    if (backup_files(request).empty()) return "nothing was installed: each change is unselected";
    if (state.keeps_backup()) {
      return "installed; " + backup_words(install, around, "the backup is kept");
    }
    return state.backup_discarded == Answer::yes ? "installed; the backup was discarded"
                                                 : "installed; no backup";
  }
  if (state.space == SpaceStatus::not_enough) return "not enough space; nothing was changed";
  if (state.backup_incomplete) return "the backup failed; nothing was changed";
  if (state.restored == Answer::yes) return "rolled back from the backup";
  if (stopped_before_entries(request)) {
    return state.failed_severely ? "it stopped before anything was changed"
                                 : "a target drive cannot be used; nothing was changed";
  }
  // Without a backup there is nothing to roll back from, nor any record of what it changed.
  if (request.header.kind.backup_mode == BackupMode::none) {
    return "no backup was asked for, so nothing was rolled back";
  }
  if (!state.keeps_backup()) return "not rolled back";
  return "not rolled back; " +
         backup_words(install, around, "`skvr-server remove` puts the backup back");
}

// Where the agent has told more of a request that has ended, of the logs that it keeps on the
// server, and what of them could not be read. A log may lack the request's records: the server's
// disk may have been full.
void add_logs(std::vector<std::string>& lines, const std::string& why, const QueuedRequest& ended,
              const Surroundings& around) {
  const RequestRecords& records = around.logs();
  const std::optional<std::string_view> log = records.log_of(ended);
  const std::string_view own =
      R"(see the workstation's own, C:\SKVR\MESSAGE.DAT unless its QORSKVR2.INI says otherwise)";
  if (log) {
    lines.push_back(why + "see its " + std::string(*log));
  } else if (records.placed()) {
    lines.push_back(why + "the server holds no record of it: " + std::string(own));
  } else {
    lines.push_back(why + "LOG/MESSAGE.DAT could not be read, so which log holds a record of it " +
                    "is not known: " + std::string(own));
  }
  lines.insert(lines.end(), records.skipped().begin(), records.skipped().end());
}

std::vector<std::string> details(const QueuedRequest& queued, const Surroundings& around) {
  std::vector<std::string> lines =
      twin_lines(around.queue.folder().parent_path().parent_path(), queued);
  if (!queued.unread.empty()) lines.push_back(queued.unread);
  // The server knows no more of it: the agent writes the request's state back as it ends a step,
  // and hands a program over within the step that starts it.
  if (queued.in_hand) {
    lines.push_back(
        "the agent took it up and has not ended it; should the workstation have stopped, its "
        "next run goes on with it");
  }
  if (queued.request && queued.request->header.alert.raised) {
    lines.push_back(alert_words(queued.request->header.alert));
  }
  if (queued.stage == Stage::refused) {
    add_logs(lines, "the agent gave it up: ", queued, around);
    // It was not rolled back, so what it backed up is still to be put back.
    if (queued.request && queued.request->header.kind.kind() == Kind::install &&
        queued.request->header.state.keeps_backup()) {
      lines.push_back(backup_words(queued, around, "`skvr-server remove` puts the backup back"));
    }
  }
  if (queued.stage != Stage::ended || !queued.request) return lines;

  const Request& request = *queued.request;
  if (request.header.kind.kind() == Kind::install) lines.push_back(install_result(queued, around));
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
    add_logs(lines, "a step failed severely: ", queued, around);
  }
  return lines;
}

std::string_view verdict(const QueuedRequest& queued) {
  if (queued.in_hand) return "at work";
  if (queued.stage == Stage::waiting) return "waiting";
  if (queued.stage == Stage::refused) return "ERR";
  // An END file that cannot be read tells nothing of how its request ended.
  if (!queued.request) return "unknown";
  return queued.request->header.state.failed ? "failed" : "done";
}

void print(const QueuedRequest& queued, const Surroundings& around, std::ostream& out) {
  const auto kind = queued.request ? queued.request->header.kind.kind() : std::nullopt;
  out << std::left << std::setw(9) << around.queue.folder().filename().string() << std::setw(10)
      << queued.id << std::setw(9) << verdict(queued)
      << (kind ? kKindWords[int(*kind)] : "(malformed)")
      << (queued.request ? ' ' + dotted(queued.request->header.name) : "") << '\n';
  for (const std::string& line : details(queued, around))
    out << std::setw(28) << "" << line << '\n';
}

}  // namespace

void print_status(const fs::path& server, const std::string& workstation, std::ostream& out) {
  std::set<std::string> names;
  std::error_code none_yet;
  for (const auto& entry : fs::directory_iterator(server / "REQREPLY", none_yet)) {
    const std::string name = entry.path().filename();
    if (redirector::check_name(name) == redirector::Result::ok)
      names.insert(folder::Charset().upper(name));
  }
  if (!workstation.empty()) names = {workstation};

  bool any = false;
  for (const std::string& name : names) {
    const Queue queue(server, name);
    const std::vector<QueuedRequest> requests = queue.list();
    std::optional<RequestRecords> records;
    for (const QueuedRequest& queued : requests) print(queued, {queue, requests, records}, out);
    any = any || !requests.empty();
  }
  if (any) return;
  out << "No requests.\n";
  // So a mistyped name shows.
  if (workstation.empty()) return;
  const Queue queue(server, workstation);
  if (!queue.has_been_reached()) {
    out << queue.folder().filename().string()
        << " has not reached this server, and nothing has been asked of it.\n";
  }
}

}  // namespace server
