// Request files, through the agents as they are shipped: manager, processors and steps.
//
// The input is a byte of options, the number of bytes to cut off the file, the outcome of any
// program that is handed over, and then a piece for each field. A piece's last byte fills the rest
// of its field, which keeps a file of mostly filling short enough to be mutated where it matters.
#include <optional>
#include <string>

#include "control/main_control.h"
#include "install/hand_off/environment.h"
#include "install/hand_off/record_file.h"
#include "install/steps.h"
#include "requests/steps.h"
#include "server/packing/parameter_table.h"
#include "server/requests/compose.h"
#include "support/network.h"
#include "support/target.h"

namespace fuzz {
namespace {

using namespace control;

enum Option : u8 { kDoubleByte = 1, kHasProgramRecord = 2, kHasCheckpoint = 4 };

#define KIND(field) offsetof(RequestHeader, kind) + offsetof(KindArea, field)
#define STATE(field) offsetof(RequestHeader, state) + offsetof(StateArea, field)
// Where the fields of each record end.
// clang-format off
constexpr std::size_t kHeaderFields[] = {
    offsetof(RequestHeader, kind), KIND(backup_mode), KIND(parameters),
    offsetof(RequestHeader, name), offsetof(RequestHeader, state), STATE(result_word),
    STATE(cancelled), offsetof(RequestHeader, backup_mark), offsetof(RequestHeader, alert),
    offsetof(RequestHeader, entry_count), sizeof(RequestHeader)};
constexpr std::size_t kProgramFields[] = {offsetof(ProgramRecord, result), sizeof(ProgramRecord)};
constexpr std::size_t kEntryFields[] = {
    offsetof(Entry, name), offsetof(Entry, size_low), offsetof(Entry, packed_file),
    offsetof(Entry, type), offsetof(Entry, local_target), offsetof(Entry, file_server_target),
    sizeof(Entry)};
// clang-format on

void expand(std::string_view& input, std::span<const std::size_t> ends, std::string& file) {
  const std::size_t start = file.size();
  for (const std::size_t end : ends) {
    const std::string_view piece = take_piece(input);
    file.append(piece).resize(start + end, piece.empty() ? '\0' : piece.back());
  }
}

void condense(std::string_view& file, std::span<const std::size_t> ends, std::string& input) {
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    const std::string_view field = take(file, end - std::exchange(start, end));
    input.append(field.substr(0, field.find_last_not_of(field.back()) + 2)).append(kMark);
  }
}

std::string seed_of(const server::Request& request, install::ExtOutcome outcome = {}) {
  const std::string bytes = request.bytes();
  std::string_view file = bytes;
  std::string input{char(request.program ? kHasProgramRecord : 0), 0, 0};
  input += join({text_of(outcome)});
  condense(file, kHeaderFields, input);
  if (request.program) condense(file, kProgramFields, input);
  while (!file.empty()) condense(file, kEntryFields, input);
  return input;
}

// Besides the product there are a version with an install program, a damaged one, a program to
// execute, a trial copy, and the backup that an earlier request has left.
struct Subject : Rig {
  Subject() {
    const std::string table = server::parameter_table(
        {R"(INSTALL.PROGRAM=SA:\SETUP.EXE)", "INSTALL.WORKINGDIR=$(TARGETDIR)"});
    const std::string plain = packed({});
    test::write_file(server() / "FILESERV/SETUP.PKG", packed({.parameter_table = table}));
    test::write_file(server() / "FILESERV/BAD.PKG",
                     std::string(plain).replace(plain.rfind("MZ"), 2, "??"));
    // It ends at once, with 0.
    test::write_file(server() / "FILESERV/JOB.COM", std::string("\xB8\x00\x4C\xCD\x21", 5));
    test::write_file(folder() / "CMF00001.BK1", plain);
    write(R"(D:\TRIAL\README.TXT)", "on trial");
    write(R"(D:\TRIAL\DOC\EMPTY.TXT)", "");
    remember();
  }
  fs::path folder() const { return server() / "REQREPLY/WS01"; }
};

Build build_for(std::optional<Kind> kind) {
  if (kind == Kind::remove) return {.remove = requests::QXLCCPRM};
  if (kind == Kind::execute || kind == Kind::restart) {
    return {.execute = requests::QXLCCPZM, .restart = requests::QXLCCPUM};
  }
  return {.install = install::QXLCCPIS, .failure_is_incomplete = true};
}

// Stands in for the launcher and the runner, up to the end of the request. The program's first
// run has the outcome of the input, and every later one succeeds: an outcome that reads as a lost
// server (codes 53, 59 and 65) rightly hands the program over again, for as long as it lasts.
ExitCode work(Rig& rig, bool double_byte, const Build& build, install::ExtOutcome outcome) {
  constexpr int kMostStarts = 3 * kMaxEntries;
  constexpr std::string_view kPrograms = R"(C:\SKVR\BIN)";
  ExitCode code{};
  for (int start = 0; start < kMostStarts; ++start) {
    rig.start(double_byte);
    if (code == ExitCode::handed_off) {
      auto record = install::ReadExtRecord(kPrograms);
      require(record.has_value(), "a program was handed over without a record");
      record->outcome = std::exchange(outcome, {.reported = install::ExtOutcome::kNotReported});
      install::WriteExtRecord(kPrograms, *record);
      for (const auto block : {install::FindMasterEnv(), install::own_environment()}) {
        std::ignore = install::SetVarEnv(block, install::kExternalState, install::kRunnerHasRun);
      }
    }
    const Network network(rig);
    code = ExitCode(rig.run([&]() -> int { agent_main(build); }).exit_code);
    if (code != ExitCode::handed_off && code != ExitCode::restart) return code;
  }
  finding("the request makes no progress");
}

// Blanks out what the agent may write.
std::string servers_part(std::string file) {
  const auto blank = [&](std::size_t at, std::size_t size) {
    for (std::size_t i = at; i < std::min(at + size, file.size()); ++i) file[i] = 0;
  };
  blank(offsetof(RequestHeader, state), sizeof(StateArea));
  blank(offsetof(RequestHeader, backup_mark), sizeof RequestHeader::backup_mark);
  blank(offsetof(RequestHeader, alert), sizeof(AlertArea));
  blank(kProgramRecordOffset + offsetof(ProgramRecord, result), sizeof ProgramRecord::result);
  return file;
}

// Its END copy was made by an earlier run, and the server may have taken that away.
bool is_closing(const RequestHeader& header) {
  // In the order of Kind.
  constexpr u16 kCloseOut[] = {install_state::close_out, remove_state::close_out,
                               execute_state::close_out, restart_state::close_out};
  return header.state.state == kCloseOut[int(header.kind.kind().value_or(Kind::install))];
}

void check_end(const Subject& rig, const std::string& request, bool closing, ExitCode code) {
  require(code == ExitCode::done || code == ExitCode::incomplete, "the exit code is unexpected");
  const auto is_there = [&](const char* name) {
    if (!fs::exists(rig.folder() / name)) return false;
    require(servers_part(test::read_file(rig.folder() / name)) == servers_part(request),
            "the server's part of the request was changed");
    return true;
  };
  const bool waits = is_there("CMF00002.CLI");
  require(waits || is_there("CMF00002.END") || is_there("CMF00002.ERR") || closing,
          "the request is lost");
  require(!waits || code != ExitCode::done, "the agent is done, but the request is not");
}

}  // namespace

std::vector<std::string> seeds() {
  using namespace server;
  std::optional<Subject> rig(std::in_place);
  // Composing a request needs a PC of its own.
  const test::TempFolder copy;
  fs::copy(rig->server(), copy.path(), fs::copy_options::recursive);
  rig.reset();

  const std::string target(Rig::kTarget);
  const Change product{"APP.PKG", target};
  const auto compose = [&](const InstallOrder& order, const char* id = "CMF00002") {
    return install_request(copy.path(), order, id);
  };
  const auto earlier = [&](std::optional<std::string> trial_directory) {
    return QueuedRequest{
        "", Stage::waiting,
        compose({.changes = {product}, .trial_directory = trial_directory}, "CMF00001")};
  };
  const Queue queue(copy.path(), "WS01");

  std::vector<std::string> inputs;
  for (const Request& request : {
           compose({.changes = {product}}),
           compose({.changes = {product}, .backup = BackupMode::none}),
           compose({.changes = {product}, .backup = BackupMode::attempted, .discard_backup = true}),
           compose({.changes = {{"SETUP.PKG", target}, {"APP.PKG", "C:\\", false}}}),
           compose({.changes = {product, {"BAD.PKG", target}}}),
           compose({.changes = {product}, .trial_directory = R"(D:\TRIAL)"}),
           promote_request(queue, earlier(R"(D:\TRIAL)"), ""),
           remove_request(queue, earlier(std::nullopt), true),
           remove_request(queue, earlier(R"(D:\TRIAL)"), false),
           execute_request(copy.path(), {.program = "JOB.COM", .arguments = {"/Q"}}),
           restart_request("", false),
       }) {
    inputs.push_back(seed_of(request));
  }
  // A warning, a failure, and a wish for a restart.
  for (const u16 value : {0x0004, 0x1604, 0xFE00}) {
    inputs.push_back(
        seed_of(compose({.changes = {{"SETUP.PKG", target}}}),
                {.reported_value = value, .reported = install::ExtOutcome::kReported}));
  }
  return inputs;
}

void run(std::string_view input) {
  static Subject rig;
  const u8 options = take_byte(input);
  const std::size_t cut = take_word(input);
  install::ExtOutcome outcome;
  std::string_view first = take_piece(input);
  for (std::byte& byte : machine::bytes_of(outcome)) byte = std::byte{take_byte(first)};
  // The runner always leaves something.
  if (outcome.reported == 0) outcome.reported = install::ExtOutcome::kNotReported;

  if (options & kHasCheckpoint) test::write_file(rig.folder() / "QORSKVR2.CCK", take_piece(input));
  std::string request;
  expand(input, kHeaderFields, request);
  const auto header = *reinterpret_cast<const RequestHeader*>(request.data());
  if (options & kHasProgramRecord) expand(input, kProgramFields, request);
  while (!input.empty()) expand(input, kEntryFields, request);
  request.resize(request.size() - cut % request.size());
  test::write_file(rig.folder() / "CMF00002.CLI", request);

  const ExitCode code = work(rig, options & kDoubleByte, build_for(header.kind.kind()), outcome);
  check_end(rig, request, is_closing(header), code);
  // A request may name any target, such as D:\APPKEEP.DAT. But no package holds a file of these
  // names, and nothing on the server is a target but its four resources. A backup is another
  // matter: it takes the last name that the request gives it, beside the request files, where no
  // KEEP.DAT was.
  rig.put_back([](const std::string& path) {
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    if (path == "SERVER/REQREPLY/WS01/KEEP.DAT") return true;
    return name != "KEEP.DAT" && !name.ends_with(".BAT") && !name.ends_with(".INI") &&
           !name.ends_with(".MSG") && !is_within(path, "SERVER/REQREPLY/WS02");
  });
}

}  // namespace fuzz
