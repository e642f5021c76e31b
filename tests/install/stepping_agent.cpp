#include "install/stepping_agent.h"

#include "install/steps.h"
#include "platform/runtime/text.h"
#include "server/packing/pack_folder.h"

namespace test {
using namespace control;

SteppingAgent::SteppingAgent(Kind kind) {
  const TempFolder source;
  write_file(source / "APP/APP.TXT", "new");
  write_file(source / "APP/SUB/ADDED.TXT", "added");
  write_file(source / "LIB/LIB.TXT", "new");
  for (const std::string name : {"APP", "LIB"}) {
    server::pack_folder(source / name, server.path("FILESERV/" + name + ".PKG"));
    const std::string old_file = "C:\\" + name + '\\' + name + ".TXT";
    write(old_file, "old");
    fs::last_write_time(host_path(old_file),
                        fs::last_write_time(host_path(old_file)) - std::chrono::hours(24));
  }
  add_drive('D').size = 800 * 1024;

  begin(kind);
  add_entry("APP", R"(C:\APP)");
  add_entry("LIB", R"(C:\LIB)");
  if (kind != Kind::remove) return;
  for (Entry& entry : anchor().entries) entry.install_kind.fill(install_kind::kUnpack);
  back_up();
  install();
  app().install_kind.fill(install_kind::kInstalled);
  lib().install_kind.fill(install_kind::kInstalledToo);
}

void SteppingAgent::back_up() { EXPECT_EQ(step(install::QXLACPB1), "(0,0)"); }
void SteppingAgent::install() { EXPECT_EQ(step(install::QXLACPI1), "(0,0)"); }

void SteppingAgent::install_trial() {
  state().selected[1] = false;
  app().install_kind.fill(install_kind::kUnpack);
  app().file_server_target.fill(R"(C:\TRIAL)", ' ');
  kind().target_side = TargetSide::file_server;
  back_up();
  install();
  kind().target_side = TargetSide::workstation;
  app().install_kind.fill(install_kind::kTrial);
}

void SteppingAgent::fail(machine::Function function, machine::Error error,
                         const std::string& part) {
  fault_.emplace(*this, machine::vectors::kDos, [=](machine::Registers& registers) {
    if (registers.ah() != u8(function)) return false;
    if (!part.empty() && machine::text_at(registers.ds_dx(), 128).find(part) == part.npos) {
      return false;
    }
    registers.ax = u16(error);
    registers.set_carry(true);
    return true;
  });
}

std::string SteppingAgent::step(Step which) {
  clear_logs();
  anchor().header->alert = {};
  const std::string pair = testing::PrintToString(which(anchor()));
  fault_.reset();
  const std::string said = reported();
  return said.empty() ? pair : pair + ' ' + said;
}

std::string SteppingAgent::component_of(platform::Message message, Step which) {
  const std::string file = read(kMessageFile);
  const std::size_t start = file.find("\nQXL" + platform::decimal(u16(message), 4)) + 1;
  const std::size_t end = file.find("\nQXL", start) + 1;
  write(kMessageFile, file.substr(0, start) + file.substr(end));
  step(which);
  write(kMessageFile, file);

  constexpr std::string_view kNotFound = "DosGetMessage";
  for (const LoggedError& error : errors()) {
    if (error.component == "QXLCRPH0" && error.data.ends_with(kNotFound)) {
      return error.data.substr(0, error.data.size() - kNotFound.size());
    }
  }
  return "none";
}

fs::path SteppingAgent::backup(const std::string& name) const {
  return server.path("REQREPLY/WS01/" + name + ".BAK");
}

std::string SteppingAgent::backups() const {
  std::string names;
  for (const std::string name : {"APP", "LIB"}) {
    if (fs::exists(backup(name))) names += (names.empty() ? "" : " ") + name;
  }
  return names;
}

std::string SteppingAgent::versions() const {
  return read(R"(C:\APP\APP.TXT)") + ' ' + read(R"(C:\LIB\LIB.TXT)");
}

}  // namespace test
