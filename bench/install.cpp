// Whole installs by the built programs: `skvr-workstation run` from its start to its end, with
// `skvr-server` on loopback. No figure counts before the request has ended as a success and the
// files have been compared.
//
// Every timed run has a new workstation, which is kept to the end: some file systems make files
// several times more slowly for a while after many have been deleted. The crowds, which would fill
// gigabytes so, take theirs away again, on both sides alike.
#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <stdexcept>

#include "corpus.h"
#include "launcher/environment.h"
#include "pc/host_process.h"
#include "pc/machine_ini.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using test::Site;
using test::Tree;

constexpr const char* kTarget = R"(C:\APP)";

void require(bool holds, const std::string& otherwise) {
  if (!holds) throw std::runtime_error(otherwise);
}

bool holds_just(const fs::path& folder, const Tree& files) {
  return bench::files_under(folder).size() == files.size() &&
         std::all_of(files.begin(), files.end(), [&](const auto& file) {
           return test::read_file(folder / file.first) == file.second;
         });
}

// Runs a command under one that measures it, and answers the last line of their output.
std::string last_words_of(test::Words starter, const test::Words& command) {
  starter.insert(starter.end(), command.begin(), command.end());
  const test::Finished finished = test::Command(starter).wait();
  require(finished == 0, command[0] + " failed:\n" + finished.output);
  return finished.output.substr(finished.output.rfind('\n', finished.output.size() - 2) + 1);
}

// A shell holds the watch. Forking a process as large as ours would add much to both sides.
double time_of(const test::Words& command) {
  return std::stod(
      last_words_of({"bash", "-c", R"(LC_ALL=C TIMEFORMAT=%R; time "$@")", "bash"}, command));
}

// --- The site ---

Site& server() {
  static Site site;
  return site;
}

Site& new_workstation() {
  const Site& first = server();
  static std::deque<Site> all;
  Site& site = all.emplace_back(first, "PC" + std::to_string(all.size()));
  site.hardware.instant_clock = false;  // whatever the agent waits for is part of its time
  return site;
}

// A change file on the server.
struct Change {
  Change(std::string its_name, Tree its_files)
      : name(std::move(its_name)), files(std::move(its_files)) {
    server().pack(name, files);
  }
  std::string name;
  Tree files;
};

// A request that waits for a workstation, and the files that it is to leave there.
struct Job {
  Site& site;
  std::string id;
  const Tree& files;

  test::Words command() const {
    return {test::built("skvr-workstation"), "run", site.workstation()};
  }
  bool is_done() const {
    return site.stage(id) == server::Stage::ended && !site.ended(id).header.state.failed &&
           holds_just(site.host_path(kTarget), files);
  }
  // Answers the time that it took.
  double run() const {
    const double time = time_of(command());
    require(is_done(), "a run ended well without having done its work");
    return time;
  }
};

Job install(const Change& change, Site& site = new_workstation(), const char* backup = "none") {
  return {site, site.queue("install", {change.name, kTarget, "--backup", backup}), change.files};
}

// --- The changes ---

const Change& headers() {
  static const Change change("HEADERS.PKG", bench::library_headers());
  return change;
}

// Every file has another length, so that none can be passed over as unchanged.
const Change& newer_headers() {
  static const Change change("NEWER.PKG", [] {
    Tree files = headers().files;
    for (auto& file : files) file.second += "// Revised.\n";
    return files;
  }());
  return change;
}

// The files are short, so that their data does not hide what the directory costs.
template <std::size_t count>
const Change& one_directory() {
  static const Change change("DIR" + std::to_string(count) + ".PKG", [] {
    Tree files;
    while (files.size() < count) {
      for (const auto& header : headers().files) {
        if (files.size() == count) break;
        files.emplace("F" + std::to_string(files.size()) + ".H", header.second.substr(0, 2000));
      }
    }
    return files;
  }());
  return change;
}

// So much noise, which is stored, and beside it some text, which is coded.
Change change_file_of(std::size_t megabytes) {
  Tree files = {{"TEXT", ""}, {"NOISE", std::string(megabytes << 20, '\0')}};
  std::string& text = files["TEXT"];
  for (const auto& header : headers().files) text += header.second;
  text.resize(std::min(text.size(), megabytes << 20));
  std::mt19937 random;
  for (char& byte : files["NOISE"]) byte = char(random());
  return {"MB" + std::to_string(megabytes) + ".PKG", std::move(files)};
}

// --- The peers: what an administrator would run on the same trees ---

// The tree of a change as plain files, and a zip of it as `zip -r` makes one.
struct Zipped {
  explicit Zipped(const Change& change) {
    for (const auto& [name, content] : change.files)
      test::write_file(folder / "APP" / name, content);
    const test::Finished zipped =
        test::Command({"bash", "-c", R"(cd "$0" && zip -q -r "$1" APP)", folder.path(), zip})
            .wait();
    require(zipped == 0, "zip failed:\n" + zipped.output);
  }
  test::TempFolder folder;
  fs::path zip = folder / "change.zip";
};

const Zipped& zipped_headers() {
  static const Zipped zipped(headers());
  return zipped;
}
const Zipped& zipped_newer_headers() {
  static const Zipped zipped(newer_headers());
  return zipped;
}

// Beside the workstations, and kept like them.
fs::path new_folder() {
  static std::deque<test::TempFolder> folders;
  return folders.emplace_back().path();
}

// Into an empty folder.
double unzip_headers() {
  const fs::path target = new_folder();
  const double time = time_of({"unzip", "-o", "-q", zipped_headers().zip, "-d", target});
  require(holds_just(target / "APP", headers().files), "unzip has made other files");
  return time;
}

// The old tree is zipped beside itself, and the new one unzipped over it.
double zip_and_unzip_headers() {
  const fs::path folder = new_folder();
  time_of({"unzip", "-o", "-q", zipped_headers().zip, "-d", folder});
  const double time = std::stod(last_words_of(
      {"bash", "-c",
       R"(LC_ALL=C TIMEFORMAT=%R; cd "$0" && time { zip -q -r backup.zip APP && unzip -o -q "$1"; })",
       folder},
      {zipped_newer_headers().zip}));
  require(holds_just(folder / "APP", newer_headers().files) && fs::exists(folder / "backup.zip"),
          "zip and unzip have made other files");
  return time;
}

// --- The figures ---

double upgrade_headers() {
  Site& site = new_workstation();
  install(headers(), site).run();
  const Job upgrade = install(newer_headers(), site, "required");
  const double time = upgrade.run();
  // The proof that the backup was taken.
  Job{site, site.queue("remove", {upgrade.id}), headers().files}.run();
  return time;
}

// What many processes at once took together: time on the wall, and processor time in all.
struct Crowd {
  double wall = 0;
  double processor = 0;
  double server = 0;  // of that
};

// Starts the commands at once and waits for them all, which must all succeed.
Crowd at_once(const std::vector<test::Words>& commands, int server_process = 0) {
  const auto server_time = [&] {
    return server_process != 0 ? bench::processor_time_of(server_process) : 0;
  };
  const double server_before = server_time();
  const double before = bench::processor_time_of_children();
  const auto start = std::chrono::steady_clock::now();
  std::deque<test::Command> runs;
  for (const test::Words& command : commands) runs.emplace_back(command);
  int failures = 0;
  std::string output;
  for (test::Command& run : runs) {
    const test::Finished finished = run.wait();
    failures += finished.status != 0;
    if (finished.status != 0) output = finished.output;
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  require(failures == 0, std::to_string(failures) + " of " + std::to_string(runs.size()) + ' ' +
                             commands[0][0] + " at once have failed, the last with:\n" + output);
  Crowd crowd{.wall = wall.count(), .server = server_time() - server_before};
  crowd.processor = bench::processor_time_of_children() - before + crowd.server;
  return crowd;
}

// The workstations and the unzips make their trees afresh each time, and take them away again.
template <std::size_t size>
Crowd workstations_at_once() {
  std::deque<Site> sites;
  std::vector<Job> jobs;
  std::vector<test::Words> commands;
  while (jobs.size() < size) {
    Site& site = sites.emplace_back(server(), "C" + std::to_string(jobs.size()));
    site.hardware.instant_clock = false;
    commands.push_back(jobs.emplace_back(install(headers(), site)).command());
  }
  const Crowd crowd = at_once(commands, server().server_process());
  for (const Job& job : jobs)
    require(job.is_done(), "a run ended well without having done its work");
  server().skip_server_output();
  return crowd;
}

template <std::size_t size>
Crowd unzips_at_once() {
  std::deque<test::TempFolder> targets(size);
  std::vector<test::Words> commands;
  for (const test::TempFolder& target : targets) {
    commands.push_back({"unzip", "-o", "-q", zipped_headers().zip, "-d", target.path()});
  }
  const Crowd crowd = at_once(commands);
  for (const test::TempFolder& target : targets) {
    require(holds_just(target / "APP", headers().files), "unzip has made other files");
  }
  return crowd;
}

// A crowd's figures come from the same runs: the n-th asked for of each is of the n-th run.
template <Crowd (*run)()>
double of_crowd(double Crowd::*figure) {
  static std::vector<Crowd> runs;
  static std::vector<std::pair<double Crowd::*, std::size_t>> taken;
  auto counted = std::find_if(taken.begin(), taken.end(),
                              [&](const auto& count) { return count.first == figure; });
  if (counted == taken.end()) counted = taken.insert(taken.end(), {figure, 0});
  while (runs.size() <= counted->second) runs.push_back(run());
  return runs[counted->second++].*figure;
}

// A process inherits the peak of the one that starts it, so the agent is started by `time`: not by
// us, and not by the launcher.
double peak_memory(const Change& change) {
  Site site(server(), change.name.substr(0, change.name.find('.')));
  const Job job = install(change, site);
  const fs::path workstation = site.workstation();
  pc::save_environment(workstation, launcher::boot_environment(pc::read_machine_ini(workstation)));
  const std::string kilobytes = last_words_of(
      {"env", pc::kWorkstationVariable + ('=' + workstation.string()),
       pc::kProgramVariable + std::string(R"(=C:\SKVR\BIN\INSAGENT.EXE)"), "time", "--format=%M"},
      {test::built("insagent")});
  require(job.is_done(), "the agent ended well without having done its work");
  return 1024 * std::stod(kilobytes);
}

// clang-format off
constexpr int kCrowdRuns = 3;
constexpr auto kWall = &Crowd::wall;
constexpr auto kProcessor = &Crowd::processor;
constexpr auto kServer = &Crowd::server;

const bench::Measures measures{
    {"headers/unzip",           unzip_headers},
    {"headers/install",         [] { return install(headers()).run(); }},
    {"headers/zip_and_unzip",   zip_and_unzip_headers},
    {"headers/upgrade",         upgrade_headers},
    {"directory/800",           [] { return install(one_directory<800>()).run(); }},
    {"directory/8000",          [] { return install(one_directory<8000>()).run(); }},
    {"memory/small",            [] { return peak_memory(change_file_of(1)); },   bench::kOnce},
    {"memory/large",            [] { return peak_memory(change_file_of(200)); }, bench::kOnce},
    {"crowd50/wall",            [] { return of_crowd<workstations_at_once<50>>(kWall); },       kCrowdRuns},
    {"crowd50/processor",       [] { return of_crowd<workstations_at_once<50>>(kProcessor); },  kCrowdRuns},
    {"unzips50/wall",           [] { return of_crowd<unzips_at_once<50>>(kWall); },             kCrowdRuns},
    {"unzips50/processor",      [] { return of_crowd<unzips_at_once<50>>(kProcessor); },        kCrowdRuns},
    {"crowd100/wall",           [] { return of_crowd<workstations_at_once<100>>(kWall); },      kCrowdRuns},
    {"crowd100/processor",      [] { return of_crowd<workstations_at_once<100>>(kProcessor); }, kCrowdRuns},
    {"crowd100/server",         [] { return of_crowd<workstations_at_once<100>>(kServer); },    kCrowdRuns},
    {"unzips100/wall",          [] { return of_crowd<unzips_at_once<100>>(kWall); },            kCrowdRuns},
    {"unzips100/processor",     [] { return of_crowd<unzips_at_once<100>>(kProcessor); },       kCrowdRuns},
};

const bench::Rows rows{
    {"install / unzip -o -q of a zip -r zip, C++ headers",  "headers/install",    "headers/unzip",         bench::at_most(1)},
    {"upgrade, backup / zip -r the old, unzip -o the new",  "headers/upgrade",    "headers/zip_and_unzip", bench::at_most(1)},
    {"install of 8,000 / 800 files in one directory",       "directory/8000",     "directory/800",         bench::at_most(12)},
    {"agent's peak memory, 200 MB / small change file",     "memory/large",       "memory/small",          bench::within(1024), bench::kKilobytes},
    {"50 installing at once / 50 unzip, wall time",         "crowd50/wall",       "unzips50/wall",         bench::at_most(1)},
    {"50 installing at once / 50 unzip, processor time",    "crowd50/processor",  "unzips50/processor",    bench::at_most(1)},
    {"100 installing at once / 100 unzip, wall time",       "crowd100/wall",      "unzips100/wall",        bench::at_most(1)},
    {"100 installing at once / 100 unzip, processor time",  "crowd100/processor", "unzips100/processor",   bench::at_most(1)},
    {"of that, the server's / all processes', 100 at once", "crowd100/server",    "crowd100/processor",    bench::at_most(0.2)},
};
// clang-format on

}  // namespace
