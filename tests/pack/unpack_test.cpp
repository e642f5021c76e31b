/*
 * A packed file, made by pack_tree or byte by byte with Handmade, is unpacked here and the target
 * is compared with what it should hold. A failure is a triple of system error, reason and a last
 * number that names the operation: 14 for unpack, 16 for enumerate and 17 for back_up. The tests
 * for damaged files, unsafe names and a full disk take a snapshot first and expect the same tree
 * after the failure. Changes to the country or the drives are made before power_on.
 */
#include <gmock/gmock.h>

#include "fixture.h"
#include "support/served.h"

namespace test {
namespace {

using Unpack = PackFixture;

TEST_F(Unpack, TreesSurviveOnALocalDriveAndOnAServer) {
  const Served served(ws);
  power_on();
  served.attach('Z', "FILESERV");
  put(R"(C:\SRC\EMPTY)", "", 0);
  put(R"(C:\SRC\WORDS.TXT)", prose(300000), 0x21);
  put(R"(C:\SRC\SUB\DEEP\NOISE.BIN)", noise(100000), 0x27);
  fs::create_directory(ws.host_path(R"(C:\SRC\VOID)"));

  // Both texts are 206 characters long, so the second round's file differs in content and not in
  // size. The first one is read-only (bit 0 of 0x23), so the second unpack also has to replace a
  // read-only file in each target.
  for (const char* word : {"first", "later"}) {  // the second round replaces a file
    put(R"(C:\SRC\SUB\ROUND)", prose(200) + word + word[0], word[0] == 'f' ? 0x23 : 0x20);
    ASSERT_EQ(pack_tree(R"(C:\SRC)", R"(Z:\ALL.PKG)"), kSuccess);
    ASSERT_EQ(unpack(R"(Z:\ALL.PKG)", R"(D:\APP\)"), kSuccess);
    ASSERT_EQ(unpack(R"(Z:\ALL.PKG)", R"(Z:\APP)"), kSuccess);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing trees that hold 400,000 bytes.
    EXPECT_TRUE(tree() == tree(R"(C:\SRC)"));
    EXPECT_TRUE(snapshot(served.path("FILESERV/APP")) == tree(R"(C:\SRC)"));
  }
}

// SAME and OTHER have the same old and new text, and only the attributes of the files in place
// differ: SAME keeps "ours" and OTHER becomes "them". GONE is deleted although it is read-only,
// NEVER may be missing without a failure, and STAMP creates nothing.
TEST_F(Unpack, CarriesOutEveryKindOfEntryInBothLayouts) {
  for (const bool older : {false, true}) {
    empty_drive_d();
    put(R"(D:\APP\SAME)", "ours");
    put(R"(D:\APP\OTHER)", "ours", 0x21);
    put(R"(D:\APP\GONE)", "ours", 0x27);
    ws.write(kPacked, Handmade{.entries = {{"SAME", "them"},
                                           {"OTHER", "them"},
                                           {"GONE", "", 0xC0},
                                           {"NEVER", "", 0x80},
                                           {"STAMP", "1234", 0x40},
                                           {"", "skipped", 0x10, 1},
                                           {"with.b", "data", 0x28, 1, 0x20, "attributes"}},
                               .directories = {"", R"(A\B\)"},
                               .default_target = kTarget,
                               .table = std::string(70000, 'x'),
                               .prefix = "MZ",
                               .older = older}
                          .bytes());
    // The empty target makes the unpack use the file's default target. This function also removes
    // the packed file, which the unpacks of the tree test leave in place, since they read one file
    // twice.
    ASSERT_EQ(unpack(kPacked, "", 0x8A00), kSuccess);
    EXPECT_THAT(tree(), testing::ElementsAre(testing::Key("A"), testing::Key("A/B"),
                                             testing::Key("A/B/WITH.B"), testing::Key("OTHER"),
                                             testing::Key("SAME")));
    EXPECT_EQ(ws.read(R"(D:\APP\SAME)") + ws.read(R"(D:\APP\OTHER)"), "oursthem");
    EXPECT_EQ(ws.read(R"(D:\APP\A\B\WITH.B)"), "data");
    EXPECT_FALSE(ws.exists(kPacked));
  }
}

TEST_F(Unpack, WithoutEntriesOnlyTheOlderLayoutMakesItsDirectories) {
  // The newer layout has to come first. The older one creates VOID, and the directory would still
  // be there for the other check.
  for (const bool older : {false, true}) {
    ws.write(kPacked, Handmade{.directories = {R"(VOID\)"}, .older = older}.bytes());
    EXPECT_EQ(unpack(), kSuccess);
    EXPECT_EQ(ws.exists(R"(D:\APP\VOID)"), older);
  }
}

// A listing shows no more names than the header counts, and so a backup covers no more. A directory
// that cannot be made lets the unpack read on, for the directory entries after the last name.
TEST_F(Unpack, UnpacksNoNameBeyondThoseThatTheHeaderCounts) {
  std::string file =
      Handmade{.entries = {{"NEW", "not counted"}}, .directories = {"", "B|D\\"}}.bytes();
  // Without a prefix the header starts at byte 1, so the count is at 1 + 16 = 17, the offset that
  // the damage tests use directly.
  file.replace(1 + offsetof(pack::Header, entry_count), 4, le(0));
  ws.write(kPacked, file);
  EXPECT_EQ(unpack(), kSuccess);
  EXPECT_TRUE(tree().empty());
}

TEST_F(Unpack, ADamagedFileLeavesTheTargetAsItWas) {
  constexpr std::size_t kEntry = Handmade::kFirstEntry;
  // The replacement covers as many bytes as it brings, so the file keeps its length and the other
  // offsets stay valid.
  const auto changed = [](std::string file, std::size_t at, const std::string& bytes) {
    return file.replace(at, bytes.size(), bytes);
  };
  put(R"(C:\SRC\FILE)", prose(5000));
  ASSERT_EQ(pack_tree(R"(C:\SRC)"), kSuccess);
  const std::string coded = ws.read(kPacked);
  // In the file from pack_tree the first record lies five bytes further on than in a handmade one.
  constexpr std::size_t kCoded = kEntry + 5;
  // A record takes 62 bytes before its name. FILE fills offsets 62 to 65, its end is at 66, stream
  // B's single byte at 67 and stream A starts at 68; the rows below damage these places.
  const std::string stored = Handmade{{{"FILE", "new data", 0x28, 0, 0x20, "b"}}}.bytes();
  const std::string two = changed(Handmade{{{"NONE", "", 0x80}}}.bytes(), 17, le(2));
  // Its entries follow the directories, after the root's one byte, and fill more than a path.
  const std::string older = Handmade{.entries = {{"FILE", prose(500)}}, .older = true}.bytes();

  // The row "both" fixes the order of two checks: a name past the end alone gives 33, but with a
  // bad directory offset as well the answer is 36. "new data" is 8 bytes long, so a 7 in one of
  // its two lengths makes them differ.
  const struct {
    const char* what;
    std::string file;
    u16 reason;
  } cases[] = {
      {"no trailer", coded.substr(0, coded.size() / 2), 36},
      {"header's magic", changed(stored, 9, le(1)), 36},
      {"header's length", changed(stored, 1, le(0xFFFFFFFF)), 32},
      {"directories' length", changed(stored, 5, le(0xFFFFFFFF)), 36},
      {"pack list's length", changed(stored, 26, le(0xFFFFFFF0)), 36},
      {"directory without an end", changed(stored, stored.size() - 5, "X"), 36},
      {"directory offset", changed(stored, kEntry + 54, le(1)), 36},
      {"directory offset past the list, older layout", changed(older, kEntry + 1 + 54, le(2)), 36},
      {"entry's magic", changed(stored, kEntry + 42, le(1)), 36},
      {"record too short", changed(stored, kEntry, le(61, 2)), 36},
      {"name without an end", changed(stored, kEntry + 66, "X"), 36},
      {"name past the end", changed(stored, kEntry, le(5000, 2)), 33},
      {"both", changed(changed(stored, kEntry, le(5000, 2)), kEntry + 54, le(1)), 36},
      {"no directories", Handmade{.directories = {}, .older = true}.bytes(), 36},
      {"no entries at all", changed(Handmade().bytes(), 17, le(1)), 33},
      {"a record is missing", two, 32},
      {"stream B", changed(stored, kEntry + 67, "X"), 27},
      {"stream A", changed(stored, kEntry + 68, "X"), 28},
      {"stored lengths differ", changed(stored, kEntry + 8, le(7)), 14},
      {"stored past the end", changed(stored, kEntry + 4, le(0xFFFFFFFF) + le(0xFFFFFFFF)), 14},
      {"coded CRC", changed(coded, kCoded + 34, le(1)), 28},
      {"coded length", changed(coded, kCoded + 4, le(0xFFFFFFFF)), 14},
      {"no codes", changed(coded, kCoded + 8, le(0)), 17},
  };
  // The pass without a file in the target must come first, because the second pass puts one there
  // and it stays. That file is read-only and has to survive each failure with its attributes.
  for (const bool exists : {false, true}) {
    if (exists) put(R"(D:\APP\FILE)", "old", 0x23);
    const Tree before = tree();
    for (const auto& row : cases) {
      ws.write(kPacked, row.file);
      EXPECT_EQ(unpack(), triple(0, row.reason, 14)) << row.what;
      EXPECT_EQ(tree(), before) << row.what;
    }
  }
}

TEST_F(Unpack, NoNameLeadsOutOfTheTarget) {
  ws.config.country = 81;
  power_on();
  put(R"(D:\VICTIM)", "dear");
  fs::create_directory(ws.host_path(kTarget));
  // The snapshot covers the whole drive and not just the target, since a name that leads out would
  // touch VICTIM beside it.
  const Tree before = tree(R"(D:\)");
  // In the last row 0x95 and the backslash after it are one character, and the next backslash
  // separates. The path thus goes down one level and up two, which ends outside the target.
  const std::pair<std::string, std::string> unsafe[] = {
      {R"(..\)", "VICTIM"}, {"", R"(..\VICTIM)"},
      {"../", "VICTIM"},    {R"(.. \)", "VICTIM"},
      {R"(D:\)", "VICTIM"}, {"", "D:VICTIM"},
      {"", "*.*"},          {R"(A?\)", "X"},
      {".", R"(.\VICTIM)"}, {"\x95\\\\..\\..\\", "VICTIM"}};
  for (const auto& [directory, name] : unsafe) {
    // The name is tried once as a file to write and once as one to delete, because either could
    // harm VICTIM.
    for (const u8 flags : {0x20, 0x80}) {
      SCOPED_TRACE(directory + name);
      ws.write(kPacked, Handmade{{{name, "", flags}}, {directory}}.bytes());
      std::vector<std::string> paths;
      EXPECT_EQ(unpack(), triple(0, 36, 14));
      EXPECT_EQ(enumerate(paths), triple(0, 36, 16));
      EXPECT_EQ(back_up(), triple(0, 36, 17));
      EXPECT_EQ(tree(R"(D:\)"), before);
    }
  }

  // These end in a trail byte that is a backslash's.
  ws.write(kPacked, Handmade{{{"\x95\\.\x95\\", "data"}}, {"\x95\\\\"}}.bytes());
  // The target's last byte is the second half of a character, so a separator still has to be added
  // before the directory.
  ASSERT_EQ(unpack(kPacked, "D:\\\x83\\"), kSuccess);
  EXPECT_EQ(read_file(ws.host_path(R"(D:\)") / "\x83\\/\x95\\/\x95\\.\x95\\"), "data");
}

TEST_F(Unpack, AnswersForATargetThatWillNotDo) {
  ws.add_drive('E').size = 50000;
  power_on();
  put(R"(D:\APP\FILE)", "in the way");
  put(R"(D:\APP\DIR\X)", "");
  std::string deep;
  for (int i = 0; i < 8; ++i) deep += R"(DIRECTRY\)";
  const Handmade one{{{"A", "a"}}};
  const struct {
    Handmade file;
    const char* target;
    pack::Failure failure;
  } cases[] = {
      {one, "", triple(0, 43, 14)},
      {one, "SUB", triple(0, 43, 14)},
      {one, R"(Q:\APP)", triple(15, 23, 14)},
      {one, R"(E:\APP)", triple(112, 49, 14)},
      {one, R"(D:\APP\FILE\SUB)", triple(0, 16, 14)},
      {{{{"DIR", "a"}}}, kTarget, triple(5, 18, 14)},
      {{{{"NINECHARS", "a"}}}, kTarget, triple(206, 44, 14)},
      {{{{"A", "a"}}, {"", deep + deep}}, kTarget, triple(206, 44, 14)},
      {{{{"LONGNAME.TXT", "a"}}, {deep.substr(9)}}, kTarget, triple(206, 44, 14)},
      {{{{"", "", 0x10}}, {R"(A|B\)"}}, kTarget, triple(3, 18, 14)},
      {{{{"A", "", 0x80}}, {R"(A|B\)"}}, kTarget, kSuccess},
  };
  // The last two rows share a directory that cannot be made. Creating it fails with 3 and 18,
  // while a deletion in it succeeds, as there is nothing to delete.
  for (const auto& row : cases) {
    ws.write(kPacked, row.file.bytes());
    EXPECT_EQ(unpack(kPacked, row.target), row.failure) << &row - cases;
  }
  EXPECT_EQ(unpack(""), triple(0, 30, 14));
  EXPECT_EQ(unpack(R"(C:\NO\SUCH)"), triple(3, 31, 14));
}

TEST_F(Unpack, AFullDiskCostsNeitherVersion) {
  // The new file of 150,000 bytes would fit if the old one of 90,000 went first, but both need
  // 240,000. The old file must therefore stay until the new one is complete, and a partial new one
  // must go.
  ws.config.drives['D'].size = 200000;
  power_on();
  put(R"(D:\APP\FILE)", noise(90000), 0x23);
  const Tree before = tree();
  ws.write(kPacked, Handmade{{{"FILE", noise(150000)}}}.bytes());
  EXPECT_EQ(unpack(), triple(112, 49, 14));
  EXPECT_TRUE(tree() == before);
}

}  // namespace
}  // namespace test
