#include "scripted_agent.h"

#include <set>

#include "install/diskette_check.h"
#include "install/steps.h"
#include "platform/runtime/text.h"
#include "redirector/state.h"
#include "requests/steps.h"

using control::Anchor;
using machine::Function;
using platform::Pair;

namespace {

test::ScriptedAgent* current = nullptr;

Pair scripted(const std::string& step, Anchor* anchor) {
  current->steps += (current->steps.empty() ? "" : " ") + step;
  if (anchor != nullptr && current->in_step) current->in_step(step, *anchor);
  std::deque<Pair>& answers = current->script[step];
  if (answers.empty()) return platform::kOk;
  const Pair answer = answers.front();
  if (answers.size() > 1) answers.pop_front();
  return answer;
}

}  // namespace

Pair install::QXLCCPCC(Anchor& anchor) { return scripted("space", &anchor); }
Pair install::QXLACPB1(Anchor& anchor) { return scripted("backup", &anchor); }
Pair install::QXLACPI1(Anchor& anchor) { return scripted("unpack", &anchor); }
Pair install::QXLACPRP(Anchor& anchor) { return scripted("restore", &anchor); }
Pair install::QXLACPAP(Anchor& anchor) { return scripted("discard", &anchor); }
Pair install::QXLCCPEI(Anchor& anchor) { return scripted("programs", &anchor); }
platform::Triple install::QXLCCCRB() { return scripted("diskettes", nullptr); }
Pair requests::QXLACPR4(Anchor& anchor) { return scripted("undo", &anchor); }
Pair requests::QXLACPRB(Anchor& anchor) { return scripted("delete", &anchor); }
Pair requests::QXLACPZI(control::ProgramRecord& program, Anchor& anchor) {
  program.result = 0x0102;
  return scripted(std::string(program.program.view()), &anchor);
}

namespace test {

const control::Build ScriptedAgent::kInsagent{.install = install::QXLCCPIS,
                                              .failure_is_incomplete = true};
const control::Build ScriptedAgent::kExeagent{.execute = requests::QXLCCPZM,
                                              .restart = requests::QXLCCPUM};
const control::Build ScriptedAgent::kRemagent{.remove = requests::QXLCCPRM};

bool FileCall::fail(machine::Error error) const {
  registers.ax = u16(error);
  registers.set_carry(true);
  return true;
}

bool FileCall::write_nothing() const {
  registers.ax = 0;
  registers.set_carry(false);
  return true;
}

ScriptedAgent::ScriptedAgent() {
  current = this;
  fs::create_directories(requests);
}

int ScriptedAgent::run(const control::Build& build) {
  steps.clear();
  redirector::state = {};
  workstation.start();

  std::map<u16, std::string> open_files;
  const Hook hook(workstation, machine::vectors::kDos, [&](machine::Registers& r) {
    const Function function{r.ah()};
    const bool opens = function == Function::open || function == Function::create;
    const bool by_name = opens || function == Function::remove || function == Function::find_first;
    const bool by_handle =
        function == Function::read || function == Function::write || function == Function::close;
    if (!by_name && !by_handle) return false;

    const std::string file(by_name ? platform::last_part(machine::text_at(r.ds_dx(), 128))
                                   : open_files[r.bx]);
    if (intercept && intercept({function, file, r})) return true;
    hook.pass_on(r);
    if (opens && !r.carry()) open_files[r.ax] = file;
    return true;
  });
  return workstation.run([&]() -> int { control::agent_main(build); }).exit_code;
}

server::Request ScriptedAgent::request(control::Kind kind) {
  using namespace control;
  server::Request made;
  RequestHeader& header = made.header;
  header.name.fill("APP", ' ');
  header.file_server_path.fill(R"(\\srv\pkg)", ' ');
  header.kind.install = kind == Kind::install;
  header.kind.remove = kind == Kind::remove;
  header.kind.execute = kind == Kind::execute;
  header.kind.restart = kind == Kind::restart;
  header.kind.backup_mode = BackupMode::required;
  header.kind.backup_disposal = BackupDisposal::keep;
  header.state.backup_taken = Answer::no;
  switch (kind) {
    case Kind::install: header.state.state = install_state::check_space; break;
    case Kind::remove: header.state.state = remove_state::undo; break;
    case Kind::execute: header.state.state = execute_state::start; break;
    case Kind::restart: header.state.state = restart_state::check_diskettes; break;
  }
  header.backup_mark = 1;

  if (kind == Kind::execute) made.program.emplace().program.fill(R"(\\SRV\PKG\run.exe)");
  if (kind == Kind::install || kind == Kind::remove) {
    Entry& entry = made.entries.emplace_back();
    entry.change_file.fill(R"(\\SRV\PKG\app.pkg)");
    entry.packed_file.fill(R"(Q:\A\B\app.bak)");
  }
  return made;
}

void ScriptedAgent::put(const std::string& file, const server::Request& request) const {
  write_file(requests / file, request.bytes());
}

server::Request ScriptedAgent::get(const std::string& file) const {
  return server::Request::parse(read_file(requests / file)).value();
}

std::string ScriptedAgent::files() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(requests)) {
    names.insert(entry.path().filename());
  }
  std::string list;
  for (const std::string& name : names) {
    if (name.starts_with("CMF")) list += (list.empty() ? "" : " ") + name;
  }
  return list;
}

void ScriptedAgent::start_afresh() {
  for (const auto& entry : fs::directory_iterator(requests)) fs::remove_all(entry);
  workstation.clear_logs();
  script.clear();
}

std::vector<int> ScriptedAgent::messages() const {
  std::vector<int> numbers;
  for (const platform::Message message : workstation.messages()) numbers.push_back(int(message));
  return numbers;
}

std::string ScriptedAgent::records() const {
  std::string dumps;
  for (const LoggedError& error : workstation.errors()) {
    dumps += error.component + error.code + error.data;
  }
  return dumps;
}

}  // namespace test
