// The pack and the backup.
#include <gmock/gmock.h>

#include <set>

#include "fixture.h"

namespace test {
namespace {

using machine::Function;
using pack::pack_item;
using pack::PackRecord;
using testing::ElementsAre;
using Pack = PackFixture;

constexpr const char* kSource = R"(C:\SRC)";

// Compares the whole file with one put together by hand, so a change in any field, order or offset
// shows up here.
TEST_F(Pack, WritesEveryFieldAndKindOfItem) {
  // Hidden here, but the item with option 0x10 packs it without that attribute: 0x23 becomes 0x21
  // in the expected entry.
  put(R"(C:\SRC\A.TXT)", "alpha", 0x23);
  // Without the archive attribute it is passed over under kArchiveOnly, although *.TXT matches it.
  put(R"(C:\SRC\OLD.TXT)", "not changed", 0);
  put(R"(C:\SRC\SUB\B.TXT)", "be");
  put(R"(C:\SRC\SUB\C.DAT)", "stamped", 0x24);
  put(R"(C:\SRC\SUB\DEEP\EMPTY.TXT)", "");
  put(R"(C:\STUB.EXE)", "MZ", 0x21);
  // The items overlap on purpose: *.TXT finds A.TXT again, and the third item finds B.TXT again,
  // so each adds just what is new. NONE matches nothing and gives no entry, while GONE, missing as
  // well, gives a delete entry because of its option 0x02.
  const std::string list = pack_item(0x10, "a.txt") + pack_item(0x01, "*.TXT") +
                           pack_item(0x02, R"(\sub\*.*)") + pack_item(0, "NONE") +
                           pack_item(0x02, "GONE");
  ASSERT_EQ(pack({R"(C:\STUB.EXE)", kPacked, "c:\\src", "D:\\HOME", 7, PackRecord::kArchiveOnly,
                  list, "table"}),
            kSuccess);

  const Handmade expected{.entries = {{"A.TXT", "alpha", 0x20, 0, 0x21},
                                      {.flags = 0x10, .directory = 2},
                                      {"B.TXT", "be", 0x20, 2},
                                      {.flags = 0x10, .directory = 7},
                                      {"EMPTY.TXT", "", 0x20, 7},
                                      {.flags = 0x10, .directory = 17},
                                      {"C.DAT", "stamped", 0x40, 17, 0x24},
                                      {"GONE", "", 0xC0, 23}},
                          .directories = {"", "", R"(SUB\)", R"(SUB\DEEP\)", R"(SUB\)", "", ""},
                          .default_target = R"(D:\HOME)",
                          .pack_list = list,
                          .table = "table",
                          .prefix = "MZ",
                          .flags = 7};
  EXPECT_EQ(ws.read(kPacked), expected.bytes());

  ASSERT_EQ(pack({.packed_file = kPacked}), kSuccess);
  // With no items there is not even the empty directory name, so the default list of Handmade has
  // to be cleared.
  EXPECT_EQ(ws.read(kPacked), Handmade{.directories = {}}.bytes());
}

TEST_F(Pack, TakesAFileOnceButNoOtherForIt) {
  std::string list;
  // The names differ in the folder alone or in the last character alone, and the contents and
  // times are equal, so a file can be told from the others by its full path and nothing less.
  for (const char* path : {R"(B\LONGNAME.002)", R"(A\LONGNAME.001)", R"(B\LONGNAME.001)"}) {
    put(R"(C:\SRC\)" + std::string(path), "all alike");
    list += pack_item(0, path);
  }
  list += pack_item(0x01, "*.*");
  ASSERT_EQ(pack({.packed_file = kPacked, .source_root = kSource, .pack_list = list}), kSuccess);
  // The mark byte and four fields of four bytes come first: 1 + 16 = 17.
  constexpr std::size_t kEntryCount = 17;
  // Three and not six, as the last item finds each of the files a second time.
  EXPECT_EQ(ws.read(kPacked).substr(kEntryCount, 4), le(3));
}

TEST_F(Pack, StoresWhatIsShortOrDoesNotShrinkAndLeavesNothingOfTheAttempt) {
  // The first is one byte short of the size that is compressed further down, although it would
  // shrink well; the noise is long enough but does not get smaller.
  for (const std::string& data : {std::string(119, 'x'), noise(3000), noise(200000)}) {
    put(R"(C:\SRC\DATA)", data);
    ASSERT_EQ(pack_tree(kSource), kSuccess);
    // The flags still say 0x22, but both sizes and both checksums are those of the plain data. A
    // leftover of the attempt would make the file longer or shift what follows.
    EXPECT_TRUE(ws.read(kPacked) ==
                (Handmade{{{"DATA", data, 0x22}}, {""}, "", pack_item(1, "*.*")}.bytes()));
  }

  put(R"(C:\SRC\DATA)", std::string(120, 'x'));
  ASSERT_EQ(pack_tree(kSource), kSuccess);
  // The pack list lies before the entries. Its one item takes five bytes: the option, three
  // characters and a zero byte.
  const std::string entry = ws.read(kPacked).substr(Handmade::kFirstEntry + 5);
  // Fifteen times nine is 135 bits, which fill 16 bytes and part of another, hence 17.
  EXPECT_EQ(entry.substr(4, 8), le(120) + le(17));  // fifteen codes of nine bits
  // The first checksum covers the plain data, the second the bytes as stored. Those begin at 67,
  // after 62 bytes of fields and the five of the name.
  EXPECT_EQ(entry.substr(34, 8),
            le(crc_of(std::string(120, 'x'))) + le(crc_of(entry.substr(67, 17))));
}

// The output is recognised by its whole path in any case, not by its name, so the file of that
// name in SUB is still packed.
TEST_F(Pack, LeavesItselfOut) {
  put(R"(C:\SRC\A)", "a");
  put(R"(C:\SRC\SUB\SELF.PKG)", "another of that name");
  ASSERT_EQ(pack_tree(kSource, R"(c:\src\self.pkg)"), kSuccess);
  std::vector<std::string> paths;
  enumerate(paths, R"(C:\SRC\SELF.PKG)");
  EXPECT_THAT(paths, ElementsAre("A", R"(SUB\SELF.PKG)"));
}

TEST_F(Pack, ARootWithoutADriveLiesOnTheCurrentDrive) {
  put(R"(C:\SRC\A)", "old");
  ASSERT_EQ(
      pack({.packed_file = kPacked, .source_root = R"(\src)", .pack_list = pack_item(0, "*")}),
      kSuccess);
  std::vector<std::string> paths;
  enumerate(paths);
  EXPECT_THAT(paths, ElementsAre("A"));

  // The change replaces A, so the backup has to find the old A by the same driveless root.
  ws.write(kPacked, Handmade{{{"A", "new"}}}.bytes());
  ASSERT_EQ(back_up(kPacked, kBackup, R"(\SRC)"), kSuccess);
  // Unpacked into another folder, so that the old contents can come from the backup alone.
  ASSERT_EQ(unpack(kBackup, R"(D:\OLD)"), kSuccess);
  EXPECT_EQ(ws.read(R"(D:\OLD\A)"), "old");
}

TEST_F(Pack, AFailureLeavesNoPackedFile) {
  put(R"(C:\SRC\A)", noise(100000));
  // Drive E is too small for the 100,000 bytes. F holds them but keeps less than 50,000 free,
  // under the margin that a pack asks for at its end.
  ws.add_drive('E').size = 50000;
  ws.add_drive('F').size = 150000;
  power_on();
  const std::string all = pack_item(0, "*.*");
  const struct {
    std::string file, list;
    pack::Failure failure;
    u8 options = 0;
    // Left out in most rows. An absent prefix means none is wanted, whereas one that names a
    // missing file is a failure.
    std::optional<std::string_view> prefix;
  } cases[] = {
      {kPacked, all + pack_item(0, "B*"), triple(0, 26, 8), PackRecord::kMustMatch},
      {kPacked, all + "\1no end", triple(0, 14, 3)},
      {kPacked, pack_item(0, R"(NO\SUCH\*.*)"), triple(3, 16, 8)},
      {kPacked, pack_item(0, "NINECHARS"), triple(206, 44, 8)},
      {kPacked, all, triple(0, 11, 1), 0, R"(C:\NONE)"},
      {R"(C:\NONE\X)", all, triple(3, 12, 2)},
      {R"(E:\X)", all, triple(112, 49, 6)},
      {R"(F:\X)", all, triple(112, 49, 6)},  // it fits, but leaves too little
  };
  for (const auto& row : cases) {
    EXPECT_EQ(pack({row.prefix, row.file, kSource, {}, 0, row.options, row.list}), row.failure);
    // Holds for each row, whether the failure comes before the file is created or after much of it
    // has been written.
    EXPECT_FALSE(ws.exists(row.file));
  }
}

// The output is buffered, but a failed write is still the header's, an entry's, or the closing
// directories' and trailer's, by where its bytes would have gone.
TEST_F(Pack, AFailedWriteIsReportedForThePartOfTheFileThatItWrites) {
  put(R"(C:\SRC\BIG)", noise(100000));  // more than a buffer, so the header is patched by itself
  put(R"(C:\SRC\SMALL)", "small");
  // The backup reads the package of the first operation. That one is there because the last round
  // of each loop runs without a fault and writes the file again.
  const std::pair<std::string_view, std::function<pack::Failure()>> operations[] = {
      {kPacked, [] { return pack_tree(kSource); }},
      {kBackup, [] { return back_up(kPacked, kBackup, kSource); }},
  };
  for (const auto& [file, operation] : operations) {
    ASSERT_EQ(operation(), kSuccess);
    const std::string whole = ws.read(file);
    // Reads four bytes with the lowest first, the reverse of le.
    const auto field = [&](std::size_t at) {
      u32 value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | u8(whole.at(at + i));
      return value;
    };
    // The field at 1 counts the header and its areas without the mark byte, hence the one that is
    // added.
    const u32 header_end = 1 + field(1);
    // Counted from the end: four bytes of trailer, and before them the directory names, whose
    // length is in the field at 5.
    const u32 closing = u32(whole.size()) - 4 - field(5);
    // Gives the reason and the detail that a failed write at this position must report. A short
    // write reports reason 49 instead but keeps the detail.
    const auto part_at = [&](u32 position) {
      if (position < header_end) return std::pair{12, 2};
      return position < closing ? std::pair{13, 6} : std::pair{13, 2};
    };

    std::set<std::pair<int, int>> parts_hit;
    for (const bool short_write : {false, true}) {
      for (int at = 1;; ++at) {
        int writes = 0;
        std::optional<std::pair<int, int>> part;
        {
          const Hook fault(ws, machine::vectors::kDos, [&](machine::Registers& r) {
            // A write of no bytes sets the file's length in DOS and is left out of the count. The
            // order of the tests matters: writes goes up for real writes alone.
            if (Function{r.ah()} != Function::write || r.cx == 0 || ++writes != at) return false;
            // A seek by zero from the current position moves nothing and returns the position in
            // DX and AX, which tells where the failed write would have gone.
            machine::Registers where{.ax = machine::word(u8(Function::seek), 1), .bx = r.bx};
            fault.pass_on(where);
            part = part_at(u32{where.dx} << 16 | where.ax);
            // A full disk is no error to DOS: the carry stays clear and fewer bytes are reported
            // than were asked for. The other case sets the carry and gives an error code.
            r.ax = short_write ? 0 : 29;
            r.set_carry(!short_write);
            return true;
          });
          const pack::Failure failure = operation();
          // No write had the number at, so this run went through undisturbed and its file may
          // stay.
          if (!part) break;
          parts_hit.insert(*part);
          SCOPED_TRACE(testing::Message()
                       << file << " write " << at << (short_write ? " short" : ""));
          EXPECT_EQ(failure, short_write ? triple(112, 49, part->second)
                                         : triple(29, part->first, part->second));
        }
        EXPECT_FALSE(ws.exists(file));
      }
    }
    // Header, entries and closing part must each have been hit; otherwise the checks above would
    // have passed without trying one of them.
    EXPECT_EQ(parts_hit.size(), 3U) << file;
  }
}

// After every entry that it adds, and after a file that it holds already, the pack asks whether
// the packed file's drive has a cluster left; at the end, whether more than 60,000 bytes are.
TEST_F(Pack, AsksAfterEveryEntryWhetherItsDriveIsFull) {
  put(R"(C:\SRC\BIG)", noise(100000));  // more than a buffer, so most of it is written at once
  put(R"(C:\SRC\SMALL)", "small");
  put(R"(C:\SRC\SUB\DEEP)", "deep");
  put(R"(C:\SRC\GONE)", "gone");
  // Packed while GONE is still there. Its removal below makes the backup write a delete entry for
  // it.
  ASSERT_EQ(pack_tree(kSource), kSuccess);  // the change of the backup
  fs::remove(ws.host_path(R"(C:\SRC\GONE)"));
  ws.add_drive('E');
  power_on();
  // DOS numbers the drives from 1 for A: in this call, as 0 means the current drive.
  constexpr u8 kDriveE = 5;
  const auto asks_about_e = [](const machine::Registers& r) {
    return Function{r.ah()} == Function::free_space && machine::low(r.dx) == kDriveE;
  };

  // Each has four files, a directory entry, and a file that it holds already or a delete entry.
  constexpr int kQuestions = 6;
  const std::pair<std::string_view, std::function<pack::Failure()>> operations[] = {
      {R"(E:\X.PKG)",
       [] {
         return pack({.packed_file = R"(E:\X.PKG)",
                      .source_root = kSource,
                      .options = PackRecord::kCompress,
                      .pack_list = pack_item(1, "*.*") + pack_item(0, "SMALL")});
       }},
      {R"(E:\X.BAK)", [] { return back_up(kPacked, R"(E:\X.BAK)", kSource); }},
  };
  for (const auto& [file, operation] : operations) {
    // The drive is not ready, or is gone: (21,14) and (15,23).
    for (const bool gone : {false, true}) {
      for (int at = 1;; ++at) {
        int questions = 0;
        const Hook fault(ws, machine::vectors::kDos, [&](machine::Registers& r) {
          if (!asks_about_e(r) || ++questions != at) return false;
          // A drive that is gone is reported by 0xFFFF with the carry clear, one that is not ready
          // by an error code with the carry set.
          r.ax = gone ? 0xFFFF : u16(machine::Error::not_ready);
          r.set_carry(!gone);
          return true;
        });
        const pack::Failure failure = operation();
        SCOPED_TRACE(testing::Message() << file << " question " << at << (gone ? " gone" : ""));
        // Reached when at is one more than the number of questions: nothing was failed, so the run
        // must succeed, and its count is checked exactly.
        if (questions < at) {
          EXPECT_EQ(failure, kSuccess);
          EXPECT_EQ(questions, kQuestions);
          break;
        }
        // Questions one to five follow an entry or a file already held and report detail 8. The
        // sixth is the one at the end and reports 6.
        const u16 detail = at < kQuestions ? 8 : 6;
        EXPECT_EQ(failure, gone ? triple(15, 23, detail) : triple(21, 14, detail));
        EXPECT_FALSE(ws.exists(file));
      }
    }

    // A disk that the bytes written so far fill exactly: no write fails, and the question after
    // that entry ends the pack.
    std::vector<u64> sizes;  // of the packed file, at each question
    {
      const Hook watch(ws, machine::vectors::kDos, [&](machine::Registers& r) {
        // The size on the host, without what is still in the buffer, so it stays 0 until the first
        // bytes are really written.
        if (asks_about_e(r)) sizes.push_back(fs::file_size(ws.host_path(file)));
        return false;
      });
      ASSERT_EQ(operation(), kSuccess);
    }
    const auto filled = std::ranges::find_if(sizes, [](u64 size) { return size > 0; });
    // The first size above 0 must be seen before the last question. If none were found, the
    // distance would be the number of questions, and this would fail too.
    ASSERT_LT(filled - sizes.begin(), kQuestions - 1) << file;
    // With exactly this size the writes up to that question fit and leave no cluster free.
    ws.add_drive('E').size = *filled;
    power_on();
    int questions = 0;
    {
      const Hook count(ws, machine::vectors::kDos,
                       [&](machine::Registers& r) { return questions += asks_about_e(r), false; });
      EXPECT_EQ(operation(), triple(112, 49, 8)) << file;
    }
    // The index counts from 0, so one is added: the pack stops at the very question that finds the
    // disk full and asks no other.
    EXPECT_EQ(questions, filled - sizes.begin() + 1) << file;
    EXPECT_FALSE(ws.exists(file));
    // Back to a drive with room for the next operation.
    ws.add_drive('E');
    power_on();
  }
}

TEST_F(Pack, ABackupPutsBackWhatAChangeReplacedAddedAndDeleted) {
  put(R"(D:\APP\SUB\REPLACED)", "old", 0x23);
  put(R"(D:\APP\DELETED)", "dear");
  put(R"(D:\APP\STAMPED)", "stays");
  ws.write(kPacked, Handmade{.entries = {{"Deleted", "", 0x80},
                                         {"STAMPED", "", 0x40},
                                         {.flags = 0x10, .directory = 1},
                                         {"REPLACED", "newer", 0x20, 1},
                                         {"ADDED", "new", 0x20, 1},
                                         {"DEEPER", "new", 0x20, 6}},
                             .directories = {"", R"(SUB\)", R"(NEW\)"},
                             .default_target = kTarget}
                        .bytes());
  const Handmade expected{.entries = {{"DELETED", "dear", 0x22},
                                      {.flags = 0x10, .directory = 1},
                                      {"REPLACED", "old", 0x22, 1, 0x23},
                                      {.flags = 0x10, .directory = 6},
                                      {"ADDED", "", 0x80, 6},
                                      {"DEEPER", "", 0x80, 11}},
                          .directories = {"", R"(SUB\)", R"(SUB\)", R"(NEW\)"},
                          .default_target = R"(D:\APP\)",
                          .pack_list = pack_item(0, "Deleted") + pack_item(0, R"(SUB\REPLACED)") +
                                       pack_item(0, R"(SUB\ADDED)") +
                                       pack_item(0, R"(NEW\DEEPER)")};
  // Without a target it is the change file's own, as for the unpack.
  for (const char* target : {kTarget, ""}) {
    ASSERT_EQ(back_up(kPacked, kBackup, target), kSuccess);
    EXPECT_EQ(ws.read(kBackup), expected.bytes());
  }

  Tree before = tree();
  ASSERT_EQ(unpack(), kSuccess);
  EXPECT_FALSE(ws.exists(R"(D:\APP\DELETED)"));
  ASSERT_EQ(unpack(kBackup), kSuccess);
  // The backup deletes DEEPER but leaves the folder that the unpack made for it, so the expected
  // tree gains that folder.
  before["NEW"] = "directory";  // the callers remove what is empty
  EXPECT_EQ(tree(), before);
}

TEST_F(Pack, ABackupTakesNoDeviceForAFile) {
  put(R"(D:\APP\FILE)", "old");
  const Tree before = tree();
  // DOS takes AUX for a device whatever its extension, so the backup must not read from it as if
  // it were an old file.
  ws.write(kPacked, Handmade{{{"FILE", "newer"}, {"AUX.H", "data"}}}.bytes());
  ASSERT_EQ(back_up(), kSuccess);
  // The change fails at the device, possibly after FILE was replaced, which is why the backup is
  // unpacked next and the trees are compared.
  EXPECT_EQ(unpack(), triple(5, 18, 14));
  EXPECT_EQ(unpack(kBackup), kSuccess);
  EXPECT_EQ(tree(), before);
}

TEST_F(Pack, ABackupThatCannotListItsChangeIsNotBegun) {
  EXPECT_EQ(back_up(""), triple(18, 30, 17));
  // Has to come before any package is written, since it expects that the change file does not
  // exist.
  EXPECT_EQ(back_up(), triple(18, 31, 17));
  Handmade many;
  // Eight characters, the option and a zero byte make ten, so the list comes to 63,990 bytes and
  // fits; the entry added below makes it 64,000, which is refused.
  many.entries.assign(6399, {"12345678", "", 0x80});  // ten bytes for each item
  ws.write(kPacked, many.bytes());
  // Written under another name, so that kBackup is still missing when the cases below check that
  // none was begun.
  EXPECT_EQ(back_up(kPacked, R"(C:\FITS.BAK)"), kSuccess);
  many.entries.push_back(many.entries.front());

  const std::pair<std::string, pack::Failure> cases[] = {
      {many.bytes(), triple(0, 17, 17)},
      {prose(100), triple(0, 36, 17)},
      {Handmade{{{"A", "", 0x60}}}.bytes(), triple(0, 14, 17)},
  };
  for (const auto& [file, failure] : cases) {
    ws.write(kPacked, file);
    EXPECT_EQ(back_up(), failure);
    EXPECT_FALSE(ws.exists(kBackup));
  }
}

}  // namespace
}  // namespace test
