/*
 * Lays out the files of a site, queues a request there, and works out what drive C: has to hold
 * afterwards. A scenario's function puts files in place, stocks the server where needed, and
 * returns the id of the request that is left waiting. The expected trees come from the same file
 * lists, and go through put() as well, so that contents, times and attributes are made alike on
 * both sides.
 */
#include "sweep/scenarios.h"

#include <fcntl.h>

#include <random>

#include "folder/descriptor.h"
#include "folder/metadata.h"
#include "support/dos_programs.h"

namespace sweep {
namespace {

using namespace machine::attribute;
using namespace test;

struct File {
  std::string path;
  std::string content;
  int year;
  u8 attributes = kArchive;
};
using Files = std::vector<File>;

Files operator+(Files left, const Files& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// Too long for one read or write, packed or not.
std::string bulk(unsigned seed) {
  // The standard fixes this generator, so a seed gives the same content at each call and on each
  // platform.
  std::minstd_rand random(seed);
  std::string content(90'000, '\0');
  for (char& letter : content) letter = char('0' + random() % 40);
  return content;
}

// Two products, so that a request has two entries.
// clang-format off
const Files kVersion1{
    {"APP/APP.EXE",      bulk(1),     1991},
    {"APP/LOCKED.CFG",   "locked 1",  1991, kReadOnly},
    {"APP/USER.DAT",     "the user's own, in no package", 1992},
    {"APP/LIB/HIDE.SYS", "hidden 1",  1991, kHidden | kSystem | kArchive},
    {"TOOL/TOOL.COM",    "tool 1",    1991},
};
// USER.DAT is absent, so an upgrade has to leave it as it was. HIDE.SYS loses kSystem and
// kArchive, and LOCKED.CFG gains kArchive, so for these the attributes also tell the versions
// apart.
const Files kVersion2{
    {"APP/APP.EXE",      bulk(2),     1994},
    {"APP/LOCKED.CFG",   "locked 2",  1994, kReadOnly | kArchive},
    {"APP/LIB/HIDE.SYS", "hidden 2",  1994, kHidden},
    {"APP/NEW/ADD.TXT",  "added",     1994, kReadOnly},
    {"TOOL/TOOL.COM",    "tool 2",    1994},
    {"TOOL/ZAP.COM",     "added too", 1994},
};
// clang-format on
// A directory stands where the last file of version 2 belongs.
const Files kObstacle{{"TOOL/ZAP.COM/KEEP.TXT", "in the way", 1992}};
// What the programs copy from the server to C:\, which they can do any number of times.
const Files kFirstCopy{{"FIRST.DAT", "first", 1993}};
const Files kSecondCopy{{"SECOND.DAT", "second", 1993}};

void put(const fs::path& root, const Files& files) {
  for (const File& file : files) {
    write_file(root / file.path, file.content);
    const folder::Descriptor host(open((root / file.path).c_str(), O_RDONLY));
    // A DOS date holds the years since 1980 above month and day: 15 June 1991 is 11 << 9 | 6 << 5
    // | 15 = 0x16CF. The time follows the content, since writing would date the file anew.
    folder::store_time(host.get(), {.date = u16((file.year - 1980) << 9 | 6 << 5 | 15)});
    folder::store_attributes(host.get(), file.attributes);
  }
}

// Of two files with one path the later counts.
Tree tree(const Files& files) {
  const TempFolder root;
  // Removing first makes a new host file, so that nothing of an earlier version's attributes
  // clings to it.
  for (const File& file : files) fs::remove(root / file.path), put(root.path(), {file});
  Tree all = snapshot(root.path());
  std::erase_if(all, [&](const auto& entry) { return fs::is_directory(root / entry.first); });
  return all;
}

void offer(const Site& site, const char* resource, const Files& files) {
  put(site.server_folder() / resource, files);
}

// Version 1 is on the workstation, and version 2 is offered, with these INSTALL sections.
void stock(const Site& site, const Words& app_settings = {}, const Words& tool_settings = {}) {
  put(site.host_path(R"(C:\)"), kVersion1);
  // This folder is gone when the function returns; from then on only the two packages hold version
  // 2.
  const TempFolder source;
  put(source.path(), kVersion2);
  site.pack_folder("APP.PKG", source / "APP", app_settings);
  site.pack_folder("TOOL.PKG", source / "TOOL", tool_settings);
}

std::string queue_both(const Site& site, Words options = {}) {
  options.insert(options.end(), {"APP.PKG", R"(C:\APP)", "TOOL.PKG", R"(C:\TOOL)"});
  return site.queue("install", options);
}

std::string carried_out(Site& site, const std::string& id) {
  // Throws when a request that belongs to the preparation fails, so that a sweep does not start
  // from a half-made site.
  if (site.run() != 0 || site.ended(id).header.state.failed) throw std::runtime_error("no " + id);
  return id;
}

std::string upgrade(Site& site) {
  stock(site);
  return queue_both(site);
}

std::string failing_upgrade(Site& site) {
  // The obstacle is met only in the second entry, TOOL, so the rollback has to take back APP as
  // well.
  put(site.host_path(R"(C:\)"), kObstacle);
  return upgrade(site);
}

std::string upgrade_for_good(Site& site) {
  stock(site);
  return queue_both(site, {"--discard-backup"});
}

std::string trial_move(Site& site) {
  stock(site);
  // The trial itself is finished here, and only its promotion is swept. The expected tree is that
  // of a plain upgrade, so no file may stay behind in C:\TRIAL.
  const std::string trial = carried_out(site, queue_both(site, {"--trial", R"(C:\TRIAL)"}));
  return site.queue("install", {"--promote", trial});
}

// The first entry's program does its work only after the restart that it asks for.
std::string install_with_programs(Site& site) {
  offer(site, "IMAGEA",
        kFirstCopy + Files{{"REPORT.COM", dos_program("REPORT.COM"), 1993},
                           {"SETUP.BAT",
                            "@IF %REMOTE_INSTALL_STATE%==00 REPORT.COM 65281\r\n"
                            "@IF %REMOTE_INSTALL_STATE%==01 COPY FIRST.DAT C:\\\r\n",
                            1993}});
  offer(site, "IMAGEB", kSecondCopy + Files{{"SETUP.BAT", "@COPY %1 C:\\\r\n", 1993}});
  // The first program finds REPORT.COM and FIRST.DAT through its working directory; the second
  // gets the full path of SECOND.DAT as %1.
  stock(site, {R"(INSTALL.PROGRAM=SA:\SETUP.BAT)", R"(INSTALL.WORKINGDIR=SA:\)"},
        {R"(INSTALL.PROGRAM=SB:\SETUP.BAT)", R"(INSTALL.PARMS=$(SB)\SECOND.DAT)"});
  return queue_both(site);
}

std::string install_with_failing_program(Site& site) {
  offer(site, "IMAGEA", {{"EXITWITH.COM", dos_program("EXITWITH.COM"), 1993}});
  // Only the second entry has a program, but the expected tree is version 1 alone, so both entries
  // have to be undone.
  stock(site, {}, {R"(INSTALL.PROGRAM=SA:\EXITWITH.COM)", "INSTALL.PARMS=7"});
  return queue_both(site);
}

// The upgrade is carried out first, so the request left waiting is the removal, which has to bring
// version 1 back.
std::string removal(Site& site) { return site.queue("remove", {carried_out(site, upgrade(site))}); }

std::string execution(Site& site) {
  // FILESERV is the second resource that the agent attaches, from Z: downward.
  offer(site, "FILESERV", kFirstCopy + Files{{"JOB.BAT", "@COPY Y:\\%1 C:\\\r\n", 1993}});
  return site.queue("execute", {"JOB.BAT", "FIRST.DAT"});
}

std::string restart(Site& site) { return site.queue("restart"); }

}  // namespace

std::vector<Scenario> scenarios() {
  const Tree old = tree(kVersion1);
  // The order of the sum matters: the other way round, APP.EXE would be expected as version 1 has
  // it.
  const Tree upgraded = tree(kVersion1 + kVersion2);
  const Tree blocked = tree(kVersion1 + kObstacle);
  const Tree set_up = tree(kVersion1 + kVersion2 + kFirstCopy + kSecondCopy);
  // clang-format off
  return {
      // name            prepare                       fails  restarts after  precious
      {"Upgrade",        upgrade,                      false, 0, upgraded,    old},
      {"Rollback",       failing_upgrade,              true,  0, blocked,     blocked},
      {"Discard",        upgrade_for_good,             false, 0, upgraded,    old},
      {"TrialMove",      trial_move,                   false, 0, upgraded,    old},
      {"Programs",       install_with_programs,        false, 1, set_up,      old},
      {"FailingProgram", install_with_failing_program, true,  0, old,         old},
      {"Remove",         removal,                      false, 0, old,         old},
      {"Execute",        execution,                    false, 0, tree(kFirstCopy), {}},
      {"Restart",        restart,                      false, 1, {},          {}},
  };
  // clang-format on
}

}  // namespace sweep
