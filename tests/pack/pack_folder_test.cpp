// skvr-server pack.
#include <gmock/gmock.h>

#include "control/parameters.h"
#include "fixture.h"

namespace test {
namespace {

using testing::HasSubstr;

class PackFolder : public PackFixture {
 protected:
  // Puts the program, the subcommand and both paths before the given words, so options always
  // follow the positional arguments.
  Finished run(const fs::path& file, Words words = {}) const {
    words.insert(words.begin(), {built("skvr-server"), "pack", source, file});
    return Command(words).wait();
  }

  const fs::path source = ws.host_path(R"(C:\SRC)");
};

TEST_F(PackFolder, KeepsTheWholeTreeAndTheSettings) {
  put(R"(C:\SRC\WORDS.TXT)", prose(20000), 0x27);
  put(R"(C:\SRC\SECRET\DEEP\FILE)", "found");
  ASSERT_EQ(platform::DosSetFileMode(R"(C:\SRC\SECRET)", 0x02), machine::Error::none);
  fs::create_directory(source / "VOID");
  // Recorded before WORDS.TXT is renamed, so it holds the capital spelling that the unpacked tree
  // must show, although the pack reads the file as Words.txt.
  const Tree expected = tree(R"(C:\SRC)");
  fs::rename(source / "WORDS.TXT", source / "Words.txt");

  // The second run finds the first one's file within the source.
  const Words settings{"--set", "A.KEY=$(B)", "--set", "$global.b=x=1, y"};
  // Had the second round packed the first one's file, SELF.PKG would turn up in the unpacked tree
  // and the comparison below would fail.
  for (int round = 0; round < 2; ++round) ASSERT_EQ(run(source / "SELF.PKG", settings), 0);
  ASSERT_EQ(unpack(R"(C:\SRC\SELF.PKG)"), kSuccess);
  EXPECT_TRUE(tree() == expected);
  // The 20,000 bytes of prose alone exceed this, so the command must have compressed them.
  EXPECT_LT(ws.read(R"(C:\SRC\SELF.PKG)").size(), 15000);

  pack::ListParameters list{R"(C:\SRC\SELF.PKG)", 1000};
  ASSERT_EQ(call(0x1800, list), kSuccess);
  const std::string& table = list.listing.parameter_table;
  EXPECT_EQ(table.substr(0, 23), from_hex("17 00 01 00 41 00  0F 00 03 00 4B 45 59 00 "
                                          "04 00 24 28 42 29 00  FF FF"));
  std::string value;
  // The table holds A.KEY as the reference $(B), and the lookup resolves it through the global
  // setting. That setting's value contains an equals sign itself, so its text was divided at the
  // first one.
  EXPECT_EQ(control::QXLCCCHS(table, "A", "KEY", {}, value), control::Lookup::found);
  EXPECT_EQ(value, "X=1, Y");
}

TEST_F(PackFolder, WritesTheDosNameInCapitalsInPlaceOfItsOtherSpellings) {
  const fs::path out = ws.host_path(R"(C:\OUT)");
  fs::create_directory(out);
  // Counts through the service by the DOS path, which also shows that the service can open what
  // the command wrote.
  const auto entries = [&](const std::string& dos_path) {
    pack::ListParameters list{dos_path, 1000};
    EXPECT_EQ(call(0x1800, list), kSuccess);
    return list.listing.entry_count;
  };
  write_file(source / "A.TXT", "first");
  const Finished first = run(out / "app.pkg");
  ASSERT_EQ(first, 0);
  EXPECT_THAT(first.output, HasSubstr("into " + (out / "APP.PKG").string()));
  // As an earlier version of the command, or a hand, left it.
  fs::rename(out / "APP.PKG", out / "App.Pkg");
  // A second file in the source tells the new package from the old: two entries, where the first
  // run gave one.
  write_file(source / "B.TXT", "second");
  ASSERT_EQ(run(out / "aPP.pkg"), 0);
  // The file spelt App.Pkg must be gone, not left beside APP.PKG, where DOS could not tell them
  // apart.
  EXPECT_EQ(snapshot(out).size(), 1U);
  EXPECT_EQ(entries(R"(C:\OUT\APP.PKG)"), 2U);

  // Within the source, the earlier version is no part of its successor.
  ASSERT_EQ(run(source / "SELF.PKG"), 0);
  fs::rename(source / "SELF.PKG", source / "Self.pkg");
  ASSERT_EQ(run(source / "self.pkg"), 0);
  EXPECT_FALSE(fs::exists(source / "Self.pkg"));
  // A.TXT and B.TXT. A third entry would be Self.pkg, the version that is being replaced.
  EXPECT_EQ(entries(R"(C:\SRC\SELF.PKG)"), 2U);

  // Of two that are there already, neither is taken for the other.
  write_file(out / "app.pkg", "by hand");
  // Holds both spellings with their contents, so the comparison at the end shows that the refused
  // runs changed neither.
  const Tree before = snapshot(out);
  const Finished refused = run(out / "App.pkg");
  EXPECT_EQ(refused, 2);
  EXPECT_THAT(refused.output, HasSubstr((out / "APP.PKG").string() + " and " +
                                        (out / "app.pkg").string() + " are one name to DOS"));
  fs::create_directory(out / "dir.pkg");
  const Finished directory = run(out / "DIR.PKG");
  EXPECT_EQ(directory, 2);
  EXPECT_THAT(directory.output, HasSubstr("is not a file"));
  Tree after = snapshot(out);
  // The folder was made after the first snapshot, so it is taken out before the two are compared.
  after.erase("dir.pkg");
  EXPECT_EQ(after, before);
}

TEST_F(PackFolder, KeepsTheTrailBytesOfItsCountry) {
  // In the folder's name the backslash is the second byte of a character, not a separator. In the
  // file's name the first z is such a byte too and must stay small, while the second z is a letter
  // and becomes Z: 83 7A 7A turns into 83 7A 5A.
  write_file(source / "\x95\\/\x83zz", "");
  ASSERT_EQ(run(ws.host_path(kPacked), {"--country", "81"}), 0);
  std::vector<std::string> paths;
  enumerate(paths);
  EXPECT_THAT(paths, testing::ElementsAre("\x95\\\\\x83zZ"));
}

TEST_F(PackFolder, NamesWhatDosCannotHoldAndLeavesTheFileAlone) {
  // Outside the source, so that the package is not among the files to pack and its folder can be
  // compared as a whole.
  const TempFolder out;
  const fs::path file = out / "CHANGE.PKG";
  write_file(source / "twin", "");
  ASSERT_EQ(run(file), 0);
  const Tree before = snapshot(out.path());
  // A refusal is exit code 2, a message with the given text, and an output folder that is the same
  // as before, package included. An empty into stands for the usual file.
  const auto expect_refusal = [&](const std::string& naming, const Words& words = {},
                                  const fs::path& into = {}) {
    const Finished finished = run(into.empty() ? file : into, words);
    EXPECT_EQ(finished, 2);
    EXPECT_THAT(finished.output, HasSubstr(naming));
    EXPECT_EQ(snapshot(out.path()), before);
  };

  // Eight folders of nine characters each, slash included, make 72; with 12345 the path has 77,
  // though each part by itself is short enough for DOS.
  const std::string deep =
      "d2345678/d2345678/d2345678/d2345678/d2345678/d2345678/d2345678/d2345678/";
  for (const std::string& name : Words{"sub/longer-than-8.txt", ".hidden", "a.b.c", "aux.h", "twiN",
                                       deep + "12345", "my file", "caf\xC3\xA9"}) {
    write_file(source / name, "");
    // The pair twin and twiN differs in case alone, and the spelling looked for in the message is
    // the one that was there first.
    expect_refusal(name == "twiN" ? "twin" : name);
    // Removes the first part of the path with all below it, so that the next name is the sole
    // reason for its refusal.
    fs::remove_all(source / *fs::path(name).begin());
  }
  // Where a country has double-byte characters, the host's UTF-8 is still no DOS name.
  write_file(source / "caf\xC3\xA9", "");
  expect_refusal("other characters", {"--country", "81"});
  fs::remove(source / "caf\xC3\xA9");
  // Its target is a file that packs well, so the refusal is due to the link itself.
  fs::create_symlink("twin", source / "link");
  expect_refusal("link");
  fs::remove(source / "link");
  expect_refusal("KEY=A.B", {"--set", "KEY=A.B"});
  // One character more than the 255 that the message names.
  expect_refusal("255", {"--set", "A.B=" + std::string(256, 'x')});
  // Keys are compared without regard to case, and the two that clash need not be neighbours:
  // another key stands between them.
  expect_refusal("A.KEY twice", {"--set", "A.key=1", "--set", "B.KEY=2", "--set", "a.KEY=3"});
  // A value of blanks counts as empty here, and the key is recognised in either case.
  for (const char* setting : {"INSTALL.PROGRAM=", "install.Program=  "}) {
    expect_refusal("INSTALL.PROGRAM names no program", {"--set", setting});
  }
  expect_refusal("no tables for country 999", {"--country", "999"});
  // The blank in front is not skipped, so the text as a whole must be a number.
  expect_refusal("' 81' is no country code", {"--country", " 81"});
  for (const char* name : {"MYAPPLICATION.PKG", "NEW/A B.PKG", "NEW/CON.PKG"}) {
    expect_refusal(std::string("cannot pack into ") + (out / name).string(), {}, out / name);
  }
  // Built by hand, because expect_refusal would replace an empty path by the usual file.
  const Finished nameless = Command({built("skvr-server"), "pack", source, ""}).wait();
  EXPECT_EQ(nameless, 2);
  EXPECT_THAT(nameless.output, HasSubstr("FILE is empty: name the change file"));
  // The fixture's run always passes its own source, so an empty one needs a command of its own as
  // well.
  const Finished sourceless = Command({built("skvr-server"), "pack", "", file}).wait();
  EXPECT_EQ(sourceless, 2);
  EXPECT_THAT(sourceless.output, HasSubstr("SOURCE_DIR is empty: name the folder with the files"));
  EXPECT_EQ(snapshot(out.path()), before);
  // As an archiver does, it makes no folder on the way, which would hide a mistyped one.
  expect_refusal("there is no folder " + (out / "NEW").string() + ", and pack makes none", {},
                 out / "NEW/SUB/CHANGE.PKG");
}

}  // namespace
}  // namespace test
