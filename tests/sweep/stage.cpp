/*
 * Plays one scenario over and over on a single site and gathers where each play ends. The
 * constructor prepares the request and saves drive C: and the requests folder. play() puts both
 * back, runs the launcher at most twice with one Resident, whose count goes on from run to run,
 * and collects the result. recover() works on what the last play left, so it has to come before
 * the next one.
 */
#include "sweep/stage.h"

#include <fcntl.h>

#include <sstream>

#include "dbcs/library.h"
#include "folder/descriptor.h"
#include "folder/metadata.h"
#include "install/package_client.h"
#include "launcher/run.h"

namespace sweep {
namespace {

using namespace test;

// The one with the fault, and one that finishes the work.
constexpr int kMostRuns = 2;

// With the DOS times and attributes, and in place of what was there.
void copy_tree(const fs::path& from, const fs::path& to) {
  // The folder itself stays, since the server may not have let go of it yet.
  fs::create_directory(to);
  for (const auto& entry : fs::directory_iterator(to)) fs::remove_all(entry);
  fs::copy(from, to, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const folder::Descriptor original(open(entry.path().c_str(), O_RDONLY));
    struct stat host {};
    if (fstat(original.get(), &host) != 0 || entry.is_directory()) continue;
    const folder::Status status = folder::status_of(original.get(), host);
    const fs::path name = to / entry.path().lexically_relative(from);
    const folder::Descriptor copy(open(name.c_str(), O_RDONLY));
    folder::store_time(copy.get(), status.time);
    folder::store_attributes(copy.get(), status.attributes);
  }
}

int count(std::string_view text, std::string_view phrase) {
  int found = 0;
  for (std::size_t at = 0; (at = text.find(phrase, at)) != text.npos; ++at) ++found;
  return found;
}

}  // namespace

// site_ is declared before id_, so it is ready when the scenario prepares it. The saving comes
// after that, so that each play starts with the request waiting.
Stage::Stage(const Scenario& scenario) : id_(scenario.prepare(site_)) {
  site_.hardware.drives['C'].size = kDiskSize;
  site_.start_server({"--disk-size", std::to_string(kDiskSize)});
  copy_tree(site_.host_path(R"(C:\)"), start_ / "C");
  copy_tree(site_.requests(), start_ / "requests");
}

void Stage::rewind() {
  site_.skip_server_output();
  copy_tree(start_ / "C", site_.host_path(R"(C:\)"));
  copy_tree(start_ / "requests", site_.requests());
}

Ending Stage::play(Fault fault, int point) {
  rewind();
  Resident resident(site_, fault, point);
  Ending ending;
  std::ostringstream story;
  do {
    story << "-- power on\n";
    const int status = launcher::run(site_.workstation(), story, resident.become());
    // ending.victim still holds the victim from before this run, so the two differ only if the
    // fault struck in this one. A crash in the second run is therefore not put down to a power cut
    // in the first.
    const bool cut = fault == Fault::power_cut && ending.victim != resident.victim();
    ending.crashed |= status == launcher::kCrashed && !cut;
    ending.victim = resident.victim();
    // Has to come before the second run, which is to find room, and before files(), which would
    // otherwise list the ballast on drive C:.
    resident.make_room();
    ending.request = server::Queue(site_.server_folder(), "WS01").find(id_);
  } while (++ending.power_ons < kMostRuns && ending.request.stage == server::Stage::waiting);

  ending.story = story.str();
  // The launcher restarts the workstation within one run, which the loop does not count: one run
  // with one restart makes 2.
  ending.power_ons += count(ending.story, "the workstation restarts");
  ending.has_err_name = fs::exists(site_.requests() / (id_ + ".ERR"));
  ending.files = files();
  for (const auto& entry : fs::directory_iterator(site_.requests())) {
    const fs::path name = entry.path().filename();
    if (name.extension().string().starts_with(".BK")) ending.backups[name] = read_file(entry);
  }
  return ending;
}

Tree Stage::recover(const server::Request& request) {
  for (const control::Entry& entry : request.entries) {
    const std::string_view name = entry.packed_file.view();
    const fs::path backup = site_.requests() / name.substr(name.rfind('\\') + 1);
    if (!fs::exists(backup)) continue;
    // The name lies below SKVR, which files() leaves out, so this copy does not show in the
    // answer.
    site_.write(R"(C:\SKVR\BACKUP)", read_file(backup));
    launcher::start(site_.workstation(), R"(C:\RECOVER.EXE)", [&](const std::string&) {
      pc::be_program([&](pc::Pc&) {
        _INITDBCS();
        return install::UnpackPackedFile(R"(C:\SKVR\BACKUP)", entry.local_target.view())
            .pair.primary;
      });
    });
  }
  return files();
}

Tree Stage::files() const {
  Tree tree = snapshot(site_.host_path(R"(C:\)"));
  // Directories stay in, unlike in a Scenario's trees, so two plays can be compared by them too.
  std::erase_if(tree, [](const auto& entry) {
    return entry.first.starts_with("SKVR") || entry.first == "AUTOEXEC.BAT";
  });
  return tree;
}

}  // namespace sweep
