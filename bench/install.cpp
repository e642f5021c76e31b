// Whole installs by the built programs: `skvr-workstation run` from its start to its end, with
// `skvr-server` on loopback. No figure counts before the request has ended as a success and the
// files have been compared.
//
// Every timed run has a new workstation, which is kept to the end: some file systems make files
// several times more slowly for a while after many have been deleted.
#include <algorithm>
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
constexpr int kCrowd = 100;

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

// --- The figures ---

double unzip_headers() {
  static const test::TempFolder folder;
  static std::deque<test::TempFolder> targets;  // beside the workstations, and kept like them
  const fs::path zip = folder / "headers.zip";
  if (targets.empty()) {
    std::vector<test::ZipMember> members;
    for (const auto& [name, content] : headers().files) {
      members.push_back(bench::as_packed(name, content));
    }
    test::write_file(zip, test::zip_file(members));
  }
  const fs::path target = targets.emplace_back() / "APP";
  const double time = time_of({"unzip", "-q", zip, "-d", target});
  require(holds_just(target, headers().files), "unzip has made other files");
  return time;
}

double upgrade_headers() {
  Site& site = new_workstation();
  install(headers(), site).run();
  const Job upgrade = install(newer_headers(), site, "required");
  const double time = upgrade.run();
  // The proof that the backup was taken.
  Job{site, site.queue("remove", {upgrade.id}), headers().files}.run();
  return time;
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

// The change is long enough for the runs to overlap, and has few files, so that they can go at
// once.
double successes_in_a_crowd() {
  const Change change = change_file_of(4);
  std::deque<Site> sites;
  std::vector<Job> jobs;
  while (jobs.size() < kCrowd) {
    jobs.push_back(
        install(change, sites.emplace_back(server(), "C" + std::to_string(jobs.size()))));
  }
  std::deque<test::Command> runs;
  for (const Job& job : jobs) runs.emplace_back(job.command());

  int successes = 0;
  for (int i = 0; i < kCrowd; ++i) successes += runs[i].wait() == 0 && jobs[i].is_done();
  return successes;
}

// clang-format off
const bench::Measures measures{
    {"headers/unzip",   unzip_headers},
    {"headers/install", [] { return install(headers()).run(); }},
    {"headers/upgrade", upgrade_headers},
    {"directory/800",   [] { return install(one_directory<800>()).run(); }},
    {"directory/8000",  [] { return install(one_directory<8000>()).run(); }},
    {"memory/small",    [] { return peak_memory(change_file_of(1)); },   bench::kOnce},
    {"memory/large",    [] { return peak_memory(change_file_of(200)); }, bench::kOnce},
    {"crowd/started",   [] { return double(kCrowd); },                   bench::kOnce},
    {"crowd/succeeded", successes_in_a_crowd,                            bench::kOnce},
};

const bench::Rows rows{
    {"install / unzip, the C++ library's headers",       "headers/install", "headers/unzip",   bench::at_most(0.5)},
    {"upgrade with backup / that install",               "headers/upgrade", "headers/install", bench::at_most(3)},
    {"install of 8,000 / 800 files in one directory",    "directory/8000",  "directory/800",   bench::at_most(12)},
    {"agent's peak memory, 200 MB / small change file",  "memory/large",    "memory/small",    bench::within(1024), bench::kKilobytes},
    {"workstations that succeed / that install at once", "crowd/succeeded", "crowd/started",   bench::at_least(1),  bench::kCount},
};
// clang-format on

}  // namespace
