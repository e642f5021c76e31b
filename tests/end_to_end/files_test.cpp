// What installs and removes do to the files of a drive, with their times and attributes.
#include <gmock/gmock.h>
#include <sys/xattr.h>

#include <algorithm>
#include <random>

#include "support/site.h"

namespace {

using control::Answer;
using test::Tree;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
namespace fs = std::filesystem;

// Two double-byte characters. The first ends in the value of 'a', the second in a backslash's.
const std::string kJapanese = "\x83\x61\x95\x5C";

void set_attributes(const fs::path& file, std::string_view attributes) {
  if (setxattr(file.c_str(), "user.DOSATTRIB", attributes.data(), attributes.size(), 0) != 0) {
    fs::permissions(file, fs::perms::owner_read);
  }
}

class Files : public testing::Test {
 protected:
  Files() {
    site.hardware.drives['D'];
    site.workstation();
    site.pack("APP.PKG", {{"APP.EXE", "new program"},
                          {"LOCKED.SYS", "new driver"},
                          {"DOC/NEW.TXT", "new text"},
                          {"MORE/DEEP/EMPTY.DAT", ""}});
    site.pack("LIB.PKG", {{"LIB.DLL", "new library"}});
    site.write(R"(D:\OTHER\KEEP.TXT)", "nobody's business");
    fs::create_directory(drive() / "EMPTY");
  }

  fs::path drive() const { return site.host_path(R"(D:\)"); }
  Tree files() const { return test::snapshot(drive()); }

  // The version before APP.PKG, in a folder of the drive. Answers all that the drive holds then.
  Tree earlier_version(const std::string& folder) const {
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 999);
    const Tree earlier{{"APP.EXE", "0x00"}, {"LOCKED.SYS", "0x27"}, {"DOC/OLD.TXT", "0x21"}};
    for (const auto& [name, attributes] : earlier) {
      const fs::path file = drive() / folder / name;
      test::write_file(file, "old " + name);
      fs::last_write_time(file, long_ago);
      set_attributes(file, attributes);
    }
    return files();
  }

  std::vector<std::string> backups() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : test::snapshot(site.requests())) {
      if (name.find(".BK") != name.npos) names.push_back(name);
    }
    return names;
  }

  test::Site site;
};

TEST_F(Files, ARemoveLeavesTheDriveAsItWasBeforeTheInstall) {
  // clang-format off
  const struct {
    std::string target, folder;
    bool upgrade;
    u16 country;
    u8 dos_major, dos_minor;
  } cases[] = {
      {R"(D:\FRESH)",       "FRESH",   false, 1,  6, 22},
      {R"(D:\APP)",         "APP",     true,  1,  6, 22},
      {R"(D:\OLDDOS)",      "OLDDOS",  true,  1,  3, 30},
      {R"(D:\)" + kJapanese, kJapanese, true,  81, 5, 0},
      {R"(D:\)",            "",        true,  1,  6, 22},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    site.hardware.country = c.country;
    site.hardware.dos_major = c.dos_major;
    site.hardware.dos_minor = c.dos_minor;
    const Tree before = c.upgrade ? earlier_version(c.folder) : files();

    const std::string id = site.queue("install", {"APP.PKG", c.target, "LIB.PKG", c.target});
    ASSERT_EQ(site.run(), 0);
    EXPECT_THAT(files()[fs::path(c.folder) / "LOCKED.SYS"], EndsWith(" 0x20 new driver"));
    EXPECT_EQ(test::read_file(drive() / c.folder / "LIB.DLL"), "new library");
    EXPECT_TRUE(fs::exists(drive() / c.folder / "MORE/DEEP/EMPTY.DAT"));

    const std::string removal = site.queue("remove", {id});
    ASSERT_EQ(site.run(), 0);
    EXPECT_FALSE(site.ended(removal).header.state.failed);
    EXPECT_EQ(files(), before);
    EXPECT_THAT(backups(), IsEmpty());
  }
  EXPECT_EQ(site.error_log(), "");
}

TEST_F(Files, AFailedEntryRollsTheOthersBack) {
  Tree before = earlier_version("APP");
  const std::string id =
      site.queue("install", {"APP.PKG", R"(D:\APP)", "LIB.PKG", R"(D:\UNUSED)", "LIB.PKG",
                             R"(D:\FULL)", "--unselected", "2", "--no-space-check"});
  // The first entry fits, and the last does not.
  site.pack("LIB.PKG", {{"LIB.DLL", std::string(300'000, 'x')}});
  site.hardware.drives['D'].size = 200'000;

  EXPECT_EQ(site.run(), 214);
  EXPECT_THAT(site.messages(), ElementsAre(183, 225));
  EXPECT_EQ(site.ended(id).header.state.restored, Answer::yes);
  EXPECT_THAT(backups(), IsEmpty());
  // A rollback leaves the directories that it has emptied.
  for (const char* made : {"APP/MORE", "APP/MORE/DEEP", "FULL"}) before[made] = "directory";
  EXPECT_EQ(files(), before);
}

TEST_F(Files, WhatASevereFailureLeavesHalfDoneARemovePutsBack) {
  const Tree before = earlier_version("APP");
  const std::string id = site.queue("install", {"APP.PKG", R"(D:\APP)", "LIB.PKG", R"(D:\LIB)"});
  const fs::path change = site.server_folder() / "FILESERV" / "LIB.PKG";
  std::string bytes = test::read_file(change);
  bytes.at(bytes.find("new library")) = 'N';  // which only its CRC can tell
  test::write_file(change, bytes);

  EXPECT_EQ(site.run(), 214);
  EXPECT_TRUE(site.ended(id).header.state.failed_severely);
  EXPECT_EQ(site.read(R"(D:\APP\APP.EXE)"), "new program");

  site.queue("remove", {id});
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(files(), before);
}

TEST_F(Files, AMissingChangeFileIsRolledBackToo) {
  const std::string id = site.queue("install", {"APP.PKG", R"(D:\APP)", "LIB.PKG", R"(D:\LIB)"});
  const fs::path request = site.requests() / (id + ".CLI");
  earlier_version("APP");
  ASSERT_EQ(site.run(), 0);

  // As if the power had failed after the backups, and the file had gone meanwhile.
  fs::rename(site.requests() / (id + ".END"), request);
  site.edit(id, [](server::Request& r) {
    r.header.state.state = control::install_state::install_entries;
  });
  fs::remove(site.server_folder() / "FILESERV" / "LIB.PKG");
  EXPECT_EQ(site.run(), 214);
  EXPECT_THAT(site.messages(), ElementsAre(221, 266, 225));
  EXPECT_EQ(site.read(R"(D:\APP\APP.EXE)"), "old APP.EXE");
  EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(Files, AServerWithoutRoomForTheBackupStopsOnlyAnInstallThatRequiresIt) {
  std::string incompressible(300'000, '\0');
  std::ranges::generate(incompressible, std::mt19937());
  site.write(R"(D:\APP\APP.EXE)", incompressible);
  site.start_server({"--disk-size", "150000"});
  const Tree before = files();

  const std::string required = site.queue("install", {"APP.PKG", R"(D:\APP)"});
  EXPECT_EQ(site.run(), 214);
  EXPECT_TRUE(site.ended(required).header.state.backup_incomplete);
  EXPECT_EQ(files(), before);

  const std::string id = site.queue("install", {"APP.PKG", R"(D:\APP)", "--backup", "attempted"});
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(site.ended(id).header.state.backup_taken, Answer::no);
  EXPECT_EQ(site.read(R"(D:\APP\APP.EXE)"), "new program");
  EXPECT_THAT(site.messages(), ElementsAre(180, 225, 180, 221));
  EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(Files, AnUnselectedEntryIsNeitherInstalledNorMissedByTheDiscard) {
  const std::string id = site.queue("install", {"APP.PKG", R"(D:\APP)", "LIB.PKG", R"(D:\LIB)",
                                                "--unselected", "1", "--discard-backup"});
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(site.ended(id).header.state.backup_discarded, Answer::yes);
  EXPECT_FALSE(fs::exists(drive() / "APP"));
  EXPECT_EQ(site.read(R"(D:\LIB\LIB.DLL)"), "new library");
  EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(Files, AnInstallThatFailsOnATwinLeavesBothHostFilesWhole) {
  // Made on the host, where two names may differ in case alone. DOS sees the first, Readme.txt.
  const fs::path app = site.host_path(R"(C:\APP)");
  test::write_file(app / "Readme.txt", "one");
  test::write_file(app / "readme.txt", "two");
  const Tree before = test::snapshot(app);
  site.pack("DOC.PKG", {{"README.TXT", "three"}});
  const std::string id = site.queue("install", {"DOC.PKG", R"(C:\APP)"});

  EXPECT_EQ(site.run(), 214);
  EXPECT_EQ(site.ended(id).header.state.restored, Answer::yes);
  EXPECT_EQ(test::snapshot(app), before);
  EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(Files, ATrialIsRemovedWithoutATraceOrPromotedWithItsAttributes) {
  site.hardware.country = 81;
  const Tree before = earlier_version(kJapanese);
  const test::Words trial{"APP.PKG", R"(D:\)" + kJapanese, "--trial", R"(D:\T)" + kJapanese};
  const fs::path tried = drive() / ("T" + kJapanese);

  const std::string rejected = site.queue("install", trial);
  ASSERT_EQ(site.run(), 0);
  set_attributes(tried / "APP.EXE", "0x23");
  site.queue("remove", {rejected});
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(files(), before);

  const std::string accepted = site.queue("install", trial);
  ASSERT_EQ(site.run(), 0);
  set_attributes(tried / "APP.EXE", "0x23");
  Tree expected = before;
  for (const auto& [name, state] : test::snapshot(tried)) expected[kJapanese + '/' + name] = state;
  site.queue("install", {"--promote", accepted});
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(files(), expected);
  EXPECT_THAT(backups(), IsEmpty());
  EXPECT_THAT(site.messages(), ElementsAre(221, 222, 221, 221));
}

}  // namespace
