#include "folder/folder.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <thread>

#include "support/files.h"

namespace folder {
namespace {

using namespace machine::attribute;
using namespace machine::open_action;
using namespace machine::open_mode;
using machine::as_bytes;
using test::read_file;
using test::write_file;
using testing::ElementsAre;
namespace fs = std::filesystem;

std::vector<std::string> found(Folder& disk, std::string_view pattern, u8 attributes = 0) {
  std::vector<std::string> names;
  Result<Search> search = disk.search(pattern, attributes);
  if (!search) return {"error " + std::to_string(u16(search.error()))};
  while (const Result<Entry> entry = search->next()) names.push_back(entry->name);
  return names;
}

Result<File> create(Folder& disk, std::string_view path, u8 attributes = 0) {
  return disk.open(path, kReadWrite, kCreateMissing | kReplaceExisting, attributes);
}

// Every spelling of a name in small and capital letters, but the one in capitals, in byte order.
std::vector<std::string> spellings_of(const std::string& name) {
  std::vector<std::string> all{""};
  for (const char c : name) {
    std::vector<std::string> longer;
    for (const std::string& start : all) {
      longer.push_back(start + c);
      if (std::islower(c)) longer.push_back(start + char(std::toupper(c)));
    }
    all = std::move(longer);
  }
  std::erase(all, Charset().upper(name));
  std::ranges::sort(all);
  return all;
}

class FolderTest : public testing::Test {
 protected:
  test::TempFolder host;
  Folder disk{host.path()};
};

TEST_F(FolderTest, MatchesNamesInAnyCaseAndMakesThemInUpperCase) {
  write_file(host / "Sub/old.Txt", "old");
  EXPECT_EQ(disk.status(R"(\sUB\OLD.TXT)")->size, 3U);
  EXPECT_EQ(disk.open(R"(SUB\OLD.TXT)", kWrite, kCreateMissing).error(), Error::file_exists);
  EXPECT_EQ(create(disk, R"(SUB\OLD.TXT)")->outcome(), File::Outcome::replaced);
  EXPECT_FALSE(fs::exists(host / "Sub/OLD.TXT"));

  EXPECT_EQ(create(disk, R"(sub\new.txt)")->outcome(), File::Outcome::created);
  EXPECT_TRUE(fs::exists(host / "Sub/NEW.TXT"));
  EXPECT_EQ(disk.rename(R"(SUB\NEW.TXT)", R"(SUB\OLD.TXT)"), Error::access_denied);
  EXPECT_EQ(disk.rename(R"(SUB\OLD.TXT)", "moved"), Error::none);
  EXPECT_TRUE(fs::exists(host / "MOVED"));
  EXPECT_EQ(disk.status(R"(SUB\OLD.TXT)").error(), Error::file_not_found);
  EXPECT_EQ(disk.status(R"(NONE\OLD.TXT)").error(), Error::path_not_found);
  EXPECT_EQ(disk.status(R"(MOVED\OLD.TXT)").error(), Error::path_not_found);
}

TEST_F(FolderTest, OfNamesThatDifferOnlyInCaseOneIsServedAndAllAreNamed) {
  // Whatever the order in which the host lists them, the first in byte order is served.
  for (const std::string name : {"ab.c", "job.bat"}) {
    const std::vector<std::string> spellings = spellings_of(name);
    for (const std::string& spelling : spellings) write_file(host / "Sub" / spelling, spelling);
    Result<File> file = disk.open(R"(SUB\)" + name, kRead);
    std::string bytes(name.size(), '\0');
    ASSERT_EQ(*file->read(0, std::as_writable_bytes(std::span(bytes))), name.size());
    EXPECT_EQ(bytes, spellings.front());
    std::vector<std::string> named = *disk.twins(R"(\sub\)" + name);
    for (std::string& path : named) path.erase(0, std::string("Sub/").size());
    EXPECT_EQ(named, spellings);
  }
  write_file(host / "D/A.TXT", "");
  write_file(host / "d/a.txt", "");
  write_file(host / "d/ONLY.TXT", "");
  EXPECT_THAT(*disk.twins(R"(D\ONLY.TXT)"), ElementsAre("D", "d"));
  EXPECT_THAT(*disk.twins(R"(d\A.TXT)"), ElementsAre("D", "d"));
  write_file(host / "One/a.b", "");
  write_file(host / "One/A.B", "1");
  write_file(host / "One/longer-than-8", "");
  EXPECT_EQ(disk.status(R"(ONE\A.B)")->size, 1U);
  EXPECT_THAT(*disk.twins(R"(ONE\a.b)"), ElementsAre("One/A.B", "One/a.b"));
  EXPECT_THAT(*disk.twins("ONE"), ElementsAre());
  EXPECT_THAT(*disk.twins(R"(ONE\NONE)"), ElementsAre());
  EXPECT_THAT(*disk.twins(R"(NONE\NONE)"), ElementsAre());
}

TEST_F(FolderTest, OnlyFilesAndDirectoriesMayBeTwins) {
  const test::TempFolder outside;
  write_file(outside / "F.TXT", "outside");
  fs::create_symlink(outside / "F.TXT", host / "Twin.txt");
  mkfifo((host / "TWIN.TXT").c_str(), 0666);
  write_file(host / "twin.txt", "real");
  fs::create_directory_symlink(outside.path(), host / "Dir");
  write_file(host / "dir/F.TXT", "real");

  for (const char* path : {"TWIN.TXT", R"(DIR\F.TXT)"}) {
    SCOPED_TRACE(path);
    const Result<Status> status = disk.status(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 4U);
    EXPECT_THAT(*disk.twins(path), ElementsAre());
  }
  EXPECT_THAT(spellings(host.path(), "twin.txt"), ElementsAre("twin.txt"));
  EXPECT_THAT(found(disk, "*.*", kDirectory), ElementsAre("DIR", "TWIN.TXT"));
}

TEST_F(FolderTest, OfTwinsTheOneThatDosSeesKeepsItsName) {
  write_file(host / "Readme.txt", "one");
  write_file(host / "readme.txt", "two");
  fs::create_directory(host / "D");
  fs::create_directory(host / "d");
  EXPECT_EQ(disk.remove("README.TXT"), Error::access_denied);
  EXPECT_EQ(disk.rename("README.TXT", "OTHER.TXT"), Error::access_denied);
  EXPECT_EQ(disk.remove_directory("D"), Error::access_denied);
  EXPECT_EQ(disk.rename("d", "E"), Error::access_denied);
  // It may be replaced all the same, which leaves the other as it was.
  ASSERT_EQ(*create(disk, "README.TXT")->write(0, as_bytes("three")), 5U);
  EXPECT_EQ(read_file(host / "Readme.txt"), "three");
  EXPECT_EQ(read_file(host / "readme.txt"), "two");

  fs::remove(host / "readme.txt");
  fs::remove(host / "d");
  EXPECT_EQ(disk.rename("README.TXT", "OTHER.TXT"), Error::none);
  EXPECT_EQ(disk.remove_directory("D"), Error::none);
}

TEST_F(FolderTest, SeesWhatOthersDoAfterANameWasMissed) {
  ASSERT_FALSE(disk.status("JOB.CLI"));
  write_file(host / "job.cli", "");
  // A host with coarse time stamps may hide the change for an instant.
  for (int i = 0; i < 1000 && !disk.status("JOB.CLI"); ++i) usleep(10'000);
  EXPECT_TRUE(disk.status("JOB.CLI"));
  fs::remove(host / "job.cli");
  EXPECT_FALSE(disk.status("JOB.CLI"));
}

TEST_F(FolderTest, NothingLeadsOutside) {
  const test::TempFolder outside;
  write_file(outside / "SECRET", "kept");
  fs::create_directory_symlink(outside.path(), host / "DIR");
  fs::create_directory_symlink(outside.path(), host / "lower");
  fs::create_symlink(outside / "SECRET", host / "LINK");
  fs::create_symlink(outside / "NEW", host / "DANGLING");
  mkfifo((host / "PIPE").c_str(), 0666);
  write_file(host / "TOO_LONG_A_NAME", "");
  write_file(host / "TWO.DOT.S", "");
  EXPECT_THAT(found(disk, "*.*", kDirectory), ElementsAre());

  using namespace std::string_view_literals;
  for (const auto path : {R"(DIR\SECRET)"sv, R"(LOWER\SECRET)"sv, "DIR/NEW"sv, "LINK"sv, "PIPE"sv,
                          "DANGLING"sv, R"(..\X)"sv, ".."sv, "..\0"sv, R"(\\X)"sv}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(disk.status(path));
    EXPECT_FALSE(create(disk, path));
    EXPECT_NE(disk.remove(path), Error::none);
    EXPECT_NE(disk.make_directory(path), Error::none);
    EXPECT_NE(disk.set_attributes(path, kHidden), Error::none);
  }
  EXPECT_EQ(read_file(outside / "SECRET"), "kept");
  EXPECT_FALSE(fs::exists(outside / "NEW"));
}

TEST_F(FolderTest, TrailBytesAreNeitherSeparatorsNorLetters) {
  Folder japanese(host.path(), Charset::of_country(81));
  ASSERT_EQ(japanese.make_directory("\x95\x5C"), Error::none);
  ASSERT_TRUE(create(japanese, "\x95\x5C\\\x83\x61z.\x83\x7C"));
  EXPECT_TRUE(fs::exists(host / "\x95\x5C/\x83\x61Z.\x83\x7C"));
  EXPECT_THAT(found(japanese, "\x95\x5C\\*.*"), ElementsAre("\x83\x61Z.\x83\x7C"));
  EXPECT_FALSE(create(japanese, "\x95/X"));
}

TEST_F(FolderTest, KeepsAttributesAsTextAndProtectsReadOnlyFiles) {
  ASSERT_EQ(*create(disk, "A", kReadOnly)->write(0, as_bytes("text")), 4U);
  write_file(host / "B", "text");
  fs::permissions(host / "B", fs::perms::owner_read);
  for (const char* name : {"A", "B"}) {
    EXPECT_EQ(disk.status(name)->attributes, kReadOnly | kArchive);
    EXPECT_EQ(disk.open(name, kWrite).error(), Error::access_denied);
    EXPECT_EQ(create(disk, name).error(), Error::access_denied);
    EXPECT_EQ(disk.remove(name), Error::access_denied);
    EXPECT_EQ(read_file(host / name), "text");
    EXPECT_EQ(disk.set_attributes(name, 0), Error::none);
  }
  EXPECT_EQ(disk.remove("B"), Error::none);

  const fs::path path = host / "A";
  if (setxattr(path.c_str(), "user.DOSATTRIB", "0x6", 4, 0) != 0) GTEST_SKIP() << "no xattrs";
  EXPECT_EQ(disk.status("A")->attributes, kHidden | kSystem);
  ASSERT_TRUE(disk.open("A", kWrite)->write(0, as_bytes("x")));
  std::string text(8, '\0');
  text.resize(getxattr(path.c_str(), "user.DOSATTRIB", text.data(), text.size()));
  EXPECT_EQ(text, "0x26");

  disk.make_directory("D");
  EXPECT_THAT(found(disk, "*", 0), ElementsAre());
  EXPECT_THAT(found(disk, "*", kHidden | kDirectory), ElementsAre("D"));
  EXPECT_THAT(found(disk, "*", kHidden | kSystem), ElementsAre("A"));
}

TEST_F(FolderTest, AnOpenFileTellsWhatItWasThenAndHowLongItIsNow) {
  write_file(host / "OLD", "text");
  const Result<File> read = disk.open("OLD", kRead);
  EXPECT_EQ(read->opened().size, 4U);
  EXPECT_EQ(read->opened().attributes, kArchive);
  EXPECT_EQ(read->opened().time, disk.status("OLD")->time);

  Result<File> replaced = create(disk, "OLD");
  EXPECT_EQ(replaced->opened().size, 0U);
  ASSERT_EQ(*replaced->write(0, as_bytes("longer")), 6U);
  EXPECT_EQ(replaced->size(), 6U);
  EXPECT_EQ(read->size(), 6U);
  EXPECT_EQ(read->opened().size, 4U);

  const Result<File> made = create(disk, "NEW", kHidden);
  if (getxattr((host / "NEW").c_str(), "user.DOSATTRIB", nullptr, 0) < 0)
    GTEST_SKIP() << "no xattrs";
  EXPECT_EQ(made->opened().attributes, kHidden | kArchive);
  EXPECT_EQ(disk.open("NEW", kReadWrite)->opened().attributes, kHidden | kArchive);
}

TEST_F(FolderTest, ATimeHoldsThroughLaterWrites) {
  constexpr machine::FileTime kTime{0x1CCF, 0xBF7D};  // 15 June 1994, 23:59:58
  Result<File> file = create(disk, "A");
  EXPECT_EQ(file->set_time(kTime), Error::none);
  ASSERT_TRUE(file->write(0, as_bytes("x")));
  EXPECT_EQ(disk.status("A")->time, kTime);
}

TEST_F(FolderTest, SharingModesHoldUntilTheFileIsClosed) {
  const struct {
    int first, second;
    bool admitted;
  } cases[] = {
      {kRead | kDenyAll, kRead | kDenyNone, false},
      {kRead | kDenyWrite, kRead | kDenyWrite, true},
      {kRead | kDenyWrite, kWrite | kCompatibility, false},
      {kWrite | kDenyNone, kRead | kDenyWrite, false},
      {kWrite | kDenyRead, kWrite | kDenyRead, true},
      {kWrite | kDenyRead, kReadWrite | kDenyNone, false},
      {kReadWrite | kCompatibility, kReadWrite | kDenyNone, true},
  };
  write_file(host / "A", "text");
  for (const auto& c : cases) {
    const Result<File> first = disk.open("A", c.first);
    ASSERT_TRUE(first);
    EXPECT_EQ(disk.open("a", c.second).error(), c.admitted ? Error::none : Error::sharing_violation)
        << std::hex << c.first << ' ' << c.second;
  }
  const Result<File> held = disk.open("A", kRead | kDenyWrite);
  EXPECT_EQ(disk.open("A", kRead, kReplaceExisting).error(), Error::sharing_violation);
  EXPECT_EQ(disk.remove("A"), Error::sharing_violation);
  EXPECT_EQ(disk.rename("A", "B"), Error::sharing_violation);
  EXPECT_EQ(read_file(host / "A"), "text");
}

TEST_F(FolderTest, ASizedDiskWritesShortAndGetsItsSpaceBack) {
  Folder small(host.path(), {}, 10);
  write_file(host / "SUB/OLD", "1234");
  Result<File> file = create(small, "NEW");
  EXPECT_EQ(*file->write(0, as_bytes("abcdefgh")), 6U);
  EXPECT_EQ(*file->write(6, as_bytes("gh")), 0U);
  EXPECT_EQ(*file->write(4, as_bytes("EFG")), 2U);
  EXPECT_EQ(file->resize(7), Error::disk_full);
  EXPECT_EQ(small.remove(R"(SUB\OLD)"), Error::none);
  EXPECT_EQ(*file->write(6, as_bytes("gh")), 2U);
  EXPECT_EQ(read_file(host / "NEW"), "abcdEFgh");
  EXPECT_EQ(small.space().free, 2U);
}

TEST_F(FolderTest, SearchesMatchAsDosDoes) {
  for (const char* name : {"D/A", "D/ab.c", "D/AB.C", "D/ABC.TXT", "D/B.TXT", "D/E/F"}) {
    write_file(host / name, "");
  }
  EXPECT_THAT(found(disk, R"(D\*.*)", kDirectory),
              ElementsAre(".", "..", "A", "AB.C", "ABC.TXT", "B.TXT", "E"));
  EXPECT_THAT(found(disk, "*.*", kDirectory), ElementsAre("D"));
  EXPECT_THAT(found(disk, R"(D\*)"), ElementsAre("A"));
  EXPECT_THAT(found(disk, R"(D\a?.*)"), ElementsAre("A", "AB.C"));
  EXPECT_THAT(found(disk, R"(D\A*X.t*)"), ElementsAre("ABC.TXT"));
  EXPECT_THAT(found(disk, R"(D\b.txt)"), ElementsAre("B.TXT"));
  EXPECT_THAT(found(disk, R"(D\*.*)", kVolumeLabel), ElementsAre());
  EXPECT_THAT(found(disk, R"(D\E)"), ElementsAre());
  EXPECT_THAT(found(disk, R"(D\E)", kDirectory), ElementsAre("E"));
  EXPECT_THAT(found(disk, R"(X\*.*)"), ElementsAre("error 3"));
  EXPECT_THAT(found(disk, R"(X\A)"), ElementsAre("error 3"));
}

TEST_F(FolderTest, ASearchThatFailsLosesNoEntry) {
  write_file(host / "D/A", "");
  Result<Search> search = disk.search(R"(D\*.*)", 0);
  rlimit usual{};
  getrlimit(RLIMIT_NOFILE, &usual);
  const rlimit no_descriptors{0, usual.rlim_max};
  setrlimit(RLIMIT_NOFILE, &no_descriptors);
  const Error error = search->next().error();
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_EQ(error, Error::too_many_open_files);
  ASSERT_FALSE(search->finished());
  EXPECT_EQ(search->next()->name, "A");
}

TEST_F(FolderTest, OfManyThreadsOnlyOneMakesEachName) {
  constexpr int kNames = 50;
  std::atomic<int> made = 0;
  std::vector<std::thread> threads(16);
  for (std::thread& thread : threads) {
    thread = std::thread([&] {
      for (int i = 0; i < kNames; ++i) {
        made += bool(disk.open(std::to_string(i), kWrite | kDenyAll, kCreateMissing));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(made, kNames);
}

}  // namespace
}  // namespace folder
