#include "server/requests/queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "folder/descriptor.h"
#include "folder/folder.h"
#include "folder/names.h"
#include "numbers.h"
#include "pc/machine_ini.h"
#include "redirector/names.h"
#include "server/requests/server_files.h"
#include "site_folders.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kIdPrefix = "CMF";
constexpr std::size_t kIdDigits = 5;
constexpr long kLastNumber = 99999;
constexpr std::string_view kCheckpoint = "QORSKVR2.CCK";

// Until its CLI file is gone the agent is still at work on a request, so that row comes last.
constexpr std::pair<std::string_view, Stage> kStages[] = {
    {".ERR", Stage::refused}, {".END", Stage::ended}, {".CLI", Stage::waiting}};

// The agent takes the oldest file first, and DOS tells times apart by two seconds.
constexpr auto kDosTimeStep = 2s;

std::string upper(const std::string& text) { return folder::Charset().upper(text); }

std::string id_of(long number) {
  const std::string digits = std::to_string(number);
  return std::string(kIdPrefix) + std::string(kIdDigits - digits.size(), '0') + digits;
}

// Every file that belongs to a request, backups included, by its name in upper case.
std::map<std::string, fs::path> request_files(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  std::error_code none_yet;
  for (const auto& entry : fs::directory_iterator(folder, none_yet)) {
    const std::string name = upper(entry.path().filename());
    if (name.starts_with(kIdPrefix)) files[name] = entry.path();
  }
  return files;
}

long number_of(const std::string& name) {
  return std::atol(name.substr(kIdPrefix.size(), kIdDigits).c_str());
}

// Far more than any request that the commands write, whose entries the header may place further.
constexpr std::size_t kLargestRequest = 1024 * 1024;

// A rename changes a file's status but not its content, so this is the later of the two. The
// epoch for a file that has gone meanwhile.
std::chrono::system_clock::time_point status_changed(const fs::path& file) {
  struct stat status {};
  if (lstat(file.c_str(), &status) != 0) return {};
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(
      seconds(status.st_ctim.tv_sec) + nanoseconds(status.st_ctim.tv_nsec)));
}

template <machine::Record T>
bool take(std::string_view bytes, std::size_t offset, T& record) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof record) return false;
  std::memcpy(&record, bytes.data() + offset, sizeof record);
  return true;
}

// The file of the request that the agent has in hand, such as CMF00001.CLI, or nothing.
std::string in_hand(const fs::path& folder) {
  control::Checkpoint checkpoint{};
  if (!take(read_server_file(folder / kCheckpoint, sizeof checkpoint).bytes, 0, checkpoint)) {
    return "";
  }
  return upper(std::string(checkpoint.request.view()));
}

// The request that the agent has in hand keeps its number even when its file has been deleted, for
// the agent would take a new request of that name for it.
long taken_by_checkpoint(const fs::path& folder) {
  const std::string request = in_hand(folder);
  return request.starts_with(kIdPrefix) ? number_of(request) : 0;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// What keeps a folder from being a server's, or nothing.
std::optional<std::string> no_server(const std::string& given) {
  const fs::path folder = given;
  if (given.empty()) return "DIR is empty";
  const bool in_a_server =
      fs::weakly_canonical(fs::absolute(folder)).parent_path().filename() == "REQREPLY";
  if (fs::exists(pc::machine_ini(folder)) || in_a_server) {
    return given + " is a workstation's folder";
  }
  if (!fs::is_directory(folder)) return "there is no folder " + given;
  std::string missing;
  for (const char* part : host::kServerFolders) {
    if (!fs::is_directory(folder / part))
      missing += (missing.empty() ? "no " : " and no ") + std::string(part);
  }
  if (!missing.empty()) return given + " holds no server (" + missing + ")";
  return std::nullopt;
}

}  // namespace

std::string joined_name(const control::NameParts& parts) {
  std::string name;
  const std::string_view field = parts.view();
  for (std::size_t at = 0; at < field.size() && field[at] != ' '; at += control::kNamePartSize) {
    const std::string_view part = field.substr(at, control::kNamePartSize);
    name.append(name.empty() ? "" : ".").append(part.substr(0, part.find(' ')));
  }
  return name;
}

fs::path server_folder(const std::string& given) {
  if (const auto complaint = no_server(given)) {
    throw std::runtime_error(*complaint + ": name the folder that `skvr-server serve` was given");
  }
  return given;
}

bool is_server_folder(const fs::path& folder) { return !no_server(folder.string()); }

std::string Request::bytes() const {
  control::RequestHeader head = header;
  head.entry_count = u16(entries.size());
  head.first_entry_offset = sizeof head + (program ? sizeof *program : 0);
  std::string file(machine::as_text(machine::bytes_of(head)));
  if (program) file += machine::as_text(machine::bytes_of(*program));
  return file.append(machine::as_text(std::as_bytes(std::span(entries))));
}

std::optional<Request> Request::parse(std::string_view bytes) {
  Request request;
  const control::RequestHeader& header = request.header;
  if (!take(bytes, 0, request.header) || header.entry_count > control::kMaxEntries) return {};
  if (header.kind.kind() == control::Kind::execute &&
      !take(bytes, control::kProgramRecordOffset, request.program.emplace())) {
    return {};
  }
  for (std::size_t i = 0; i < header.entry_count; ++i) {
    const std::size_t offset = header.first_entry_offset + i * sizeof(control::Entry);
    if (!take(bytes, offset, request.entries.emplace_back())) return {};
  }
  return request;
}

Queue::Queue(const fs::path& server, const std::string& workstation)
    : folder_(server / "REQREPLY" / upper(workstation)) {
  if (redirector::check_name(workstation) != redirector::Result::ok) {
    throw std::runtime_error("'" + workstation +
                             "' is no workstation name: use 1 to 8 letters, digits, #, $ or @");
  }
  // The server serves a folder of this name in another case, so we write into that one too.
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder_, error))) return;
  const std::vector<std::string> found = folder::spellings(folder_.parent_path(), workstation);
  if (!found.empty()) folder_.replace_filename(found.front());
}

std::vector<QueuedRequest> Queue::list() const {
  std::map<std::string, QueuedRequest> by_id;
  const auto files = request_files(folder_);
  const std::string held = in_hand(folder_);
  for (const auto& [extension, stage] : kStages) {
    for (const auto& [name, path] : files) {
      const std::string id = name.substr(0, name.find('.'));
      if (!name.ends_with(extension)) continue;
      const ServerFile file = read_server_file(path, kLargestRequest);
      by_id[id] = {id,
                   stage,
                   Request::parse(file.bytes),
                   status_changed(path),
                   file.skipped.empty() ? "" : path.filename().string() + ' ' + file.skipped,
                   stage == Stage::waiting && name == held};
    }
  }
  std::vector<QueuedRequest> requests;
  requests.reserve(by_id.size());
  for (auto& [id, request] : by_id) requests.push_back(std::move(request));
  return requests;
}

QueuedRequest Queue::find(const std::string& id) const {
  if (id.empty()) {
    throw std::runtime_error(
        "the request is empty: give its number as `skvr-server status` shows it, such as CMF00003, "
        "or the bare number: 3");
  }
  const std::optional<u64> number = host::whole_number(id, kLastNumber);
  const std::string wanted = number ? id_of(long(*number)) : upper(id);
  for (QueuedRequest& request : list()) {
    if (request.id == wanted) return std::move(request);
  }
  throw std::runtime_error(folder_.filename().string() + " has no request " + wanted +
                           ": `skvr-server status` lists them");
}

bool Queue::has_been_reached() const { return !folder::spellings(folder_, kCheckpoint).empty(); }

std::string Queue::add(const std::function<Request(const std::string&)>& compose) const {
  // The lock is on REQREPLY, so that nothing is made before the request is whole.
  const fs::path all_workstations = folder_.parent_path();
  const folder::Descriptor lock(open(all_workstations.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock || flock(lock.get(), LOCK_EX) != 0) fail("cannot lock " + all_workstations.string());

  long last = taken_by_checkpoint(folder_);
  auto time = fs::file_time_type::clock::now();
  for (const auto& [name, path] : request_files(folder_)) {
    last = std::max(last, number_of(name));
    std::error_code finished_meanwhile;
    const auto written = fs::last_write_time(path, finished_meanwhile);
    if (name.ends_with(".CLI") && !finished_meanwhile)
      time = std::max(time, written + kDosTimeStep);
  }
  if (last >= kLastNumber) {
    throw std::runtime_error("the request numbers are used up: clear out " + folder_.string());
  }

  std::string id = id_of(last + 1);
  const std::string bytes = compose(id).bytes();
  fs::create_directory(folder_);
  const fs::path draft = folder_ / ".request-draft";  // no DOS name, so the agent cannot see it
  const folder::Descriptor file(
      open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (write(file.get(), bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
      fsync(file.get()) != 0) {
    fail("cannot write a request into " + folder_.string());
  }
  fs::last_write_time(draft, time);
  fs::rename(draft, folder_ / (id + ".CLI"));
  return id;
}

}  // namespace server
