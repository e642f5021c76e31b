/*
 * Files, storage, the process and paths are handled through control blocks on an emulated
 * workstation, and the tests check what each call leaves behind. A call's outcome stays in the
 * block as a result, a pair of codes with a system error, and a failing service signs its name
 * there. Graver failures also reach the station's error log with a copy of the block, which the
 * tests compare byte by byte. Blocks are used again from call to call, so a later call can see
 * fields that an earlier one set.
 */
#include <gmock/gmock.h>

#include "machine/dos.h"
#include "platform/blocks/file_block.h"
#include "platform/blocks/process_block.h"
#include "platform/blocks/storage_block.h"
#include "platform/calls/files.h"
#include "platform/calls/process.h"
#include "support/agent_workstation.h"

namespace platform {
namespace {

using machine::as_bytes;
using testing::IsEmpty;
using testing::SizeIs;
using Access = FileBlock::Access;

// Gives each test a started station, a D drive of 65,536 bytes that two large writes can fill, and
// a file block signed by a caller. That signature comes back as the component of a logged error.
class BlockServices : public testing::Test {
 protected:
  BlockServices() {
    station.add_drive('D').size = 64 * 1024;
    station.write(R"(C:\DATA\OLD.TXT)", "0123456789");
    station.start();
    file.caller.fill("QXLCCPMM");
  }

  test::AgentWorkstation station;
  FileBlock file;
};

TEST_F(BlockServices, AFileIsAppendedToReadCopiedAndDeleted) {
  ASSERT_EQ(file.open(R"(C:\DATA\OLD.TXT)", {.access = Access::append}), kOk);
  EXPECT_EQ(file.opened, FileBlock::Opened::opened_for_writing);
  // Opening for append turns the access in the block into plain write, so a block used again no
  // longer asks for append.
  EXPECT_EQ(file.mode.access, Access::write);
  EXPECT_EQ(file.write(file.handle, as_bytes("abc")), kOk);
  EXPECT_EQ(file.close(file.handle), kOk);

  EXPECT_EQ(file.copy(R"(C:\DATA\OLD.TXT)", R"(D:\NEW.TXT)"), kOk);
  ASSERT_EQ(file.open(R"(D:\NEW.TXT)", {}), kOk);
  // The file holds 10 + 3 = 13 bytes, so 5 before the end is position 8. The read into 100 bytes
  // then gets "89abc" and reports a short read with the true count.
  EXPECT_EQ(file.seek(file.handle, -5, FileBlock::From::end), kOk);
  EXPECT_EQ(file.position, 8U);
  machine::Text<100> text{};
  EXPECT_EQ(file.read(file.handle, machine::bytes_of(text)), kShortRead);
  EXPECT_EQ(file.count, 5);
  EXPECT_EQ(text.view(), "89abc");
  EXPECT_EQ(file.close(file.handle), kOk);

  EXPECT_EQ(file.remove(R"(D:\NEW.TXT)"), kOk);
  EXPECT_FALSE(station.exists(R"(D:\NEW.TXT)"));
  // The service field is blank after success; a failing service puts its name there.
  EXPECT_EQ(file.service.whole(), "        ");
  EXPECT_THAT(station.errors(), IsEmpty());
}

TEST_F(BlockServices, FailuresAreMappedAndOnlyGraveOnesRecorded) {
  constexpr std::string_view kOld = R"(C:\DATA\OLD.TXT)";
  station.write(R"(C:\LOCKED)", "");
  DosSetFileMode(R"(C:\LOCKED)", machine::attribute::kReadOnly);
  // The call returns only the pair, while the block's result also has the system error. Rows
  // without a third number are refused for a bad option value and have no system error to show.
  const struct {
    std::function<Pair()> call;
    Triple result;
  } cases[] = {
      {[&] { return file.open(R"(C:\NONE)", {}); }, {{8, 8}, 2}},
      {[&] { return file.open(R"(C:\NONE\NONE)", {}); }, {{8, 24}, 3}},
      {[&] { return file.open(R"(A:\NONE)", {}); }, {{8, 12}, 21}},
      {[&] { return file.open(R"(C:\LOCKED)", {.access = Access::write}); }, {{8, 28}, 5}},
      {[&] { return file.open(R"(C:\MUCHTOOLONG)", {}); }, {{16, 4}, 206}},
      {[&] { return file.open(kOld, {.if_exists = FileBlock::IfExists::fail}); }, {{16, 20}, 80}},
      {[&] { return file.open(kOld, {.sharing = FileBlock::Sharing{5}}); }, {{16, 4}}},
      {[&] { return file.close(19); }, {{16, 4}, 6}},
      {[&] { return file.write(1, as_bytes("x"), FileBlock::Commit{2}); }, {{16, 4}}},
      {[&] { return file.remove(R"(C:\LOCKED)"); }, {{8, 28}, 5}},
      {[&] { return file.copy(R"(C:\NONE)", R"(C:\COPY)"); }, {{12, 0}, 266}},
      {[&] { return file.find(R"(C:\NONE\*.*)"); }, {{8, 24}, 3}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    // Each row counts its own records, so the log is emptied first. A primary code of 8 leaves no
    // record, and 12 or 16 leaves exactly one.
    station.clear_logs();
    EXPECT_EQ(row.call(), row.result.pair);
    EXPECT_EQ(file.result, row.result);
    EXPECT_THAT(station.errors(), SizeIs(row.result.pair.primary > 8 ? 1 : 0));
  }
}

TEST_F(BlockServices, TheRecordOfAFailureShowsTheBlock) {
  file.open(R"(C:\DATA\OLD.TXT)", {14, FileBlock::IfExists::fail, FileBlock::IfMissing::create,
                                   FileBlock::Sharing::deny_write, Access::read_write});
  // 392 is 0x0188, the length that the record begins with in little-endian order. All bytes
  // outside the two stretches filled in below are expected to be zero, so the path does not show
  // in the record.
  std::string expected(392, '\0');
  expected.replace(0, 34,
                   test::from_hex("88 01 00 08") + "QXLCS0FBQXLCCPMMQXLCSPF0" +
                       test::from_hex("10 00 14 00 50 00"));
  // These are six 16-bit words that reflect the open mode, starting with the 14 (0x0E) passed
  // above.
  expected.replace(300, 12, test::from_hex("0E 00 00 00 00 00 01 00 02 00 02 00"));

  const auto errors = station.errors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_EQ(errors[0].component, "QXLCCPMM");
  EXPECT_EQ(errors[0].code, "0004");
  EXPECT_EQ(errors[0].codes, std::nullopt);
  EXPECT_EQ(errors[0].data, expected);
}

// Different errors can share a pair, as 2 and 18 do. Error 0 maps to {16, 20} like a failure, so
// the pair cannot serve as a test for success.
TEST(ErrorMapping, TakesTheFirstRowOfTheNumberAndTheDefaultForTheRest) {
  const struct {
    u16 error;
    Pair pair;
  } cases[] = {
      {0, {16, 20}},  {1, {16, 4}},   {2, {8, 8}},     {7, {8, 22}},   {18, {8, 8}},
      {21, {8, 12}},  {36, {8, 20}},  {53, {8, 48}},   {59, {16, 20}}, {65, {8, 48}},
      {80, {16, 20}}, {112, {8, 20}}, {121, {4, 8}},   {183, {8, 4}},  {192, {8, 28}},
      {193, {8, 28}}, {206, {16, 4}}, {266, {16, 20}}, {303, {16, 4}}, {309, {16, 4}},
  };
  for (const auto& row : cases) EXPECT_EQ(QXLCSPER(Error{row.error}), row.pair) << row.error;
}

TEST_F(BlockServices, AnotherKindOfBlockIsRefused) {
  file.header.identifier.fill("QXLCS0MB");
  file.service.fill("QXLCCPMM");
  // Handle 1 is standard output, so a write that got through would show on the console. The
  // refusal also leaves the service field alone, as the block is not one that this service may
  // sign.
  EXPECT_EQ(file.write(1, as_bytes("x")), kWrongBlock);
  EXPECT_EQ(file.count, 0);
  EXPECT_EQ(file.service.whole(), "QXLCCPMM");
  EXPECT_THAT(station.errors(), SizeIs(1));
  EXPECT_EQ(station.pc().console().written(), "");
}

TEST_F(BlockServices, AShortWriteIsAFullDisk) {
  const std::string much(60'000, 'x');
  ASSERT_EQ(
      file.open(R"(D:\BIG)", {.if_missing = FileBlock::IfMissing::create, .access = Access::write}),
      kOk);
  EXPECT_EQ(file.write(file.handle, as_bytes(much)), kOk);
  // After the first write at most 5,536 bytes are free. DOS reports a write cut short by a full
  // disk only through a smaller count, so the service has to compare counts to answer disk_full.
  EXPECT_EQ(file.write(file.handle, as_bytes(much)), kExhausted);
  EXPECT_EQ(file.result.error(), Error::disk_full);

  file.close(file.handle);
  // The block keeps the handle's number after the close, so this write reaches DOS with a handle
  // that is no longer open.
  EXPECT_EQ(file.write(file.handle, as_bytes("abc")), kBadParameter);
  EXPECT_EQ(file.count, 3) << "the record of a failed write shows how much was asked";
}

TEST_F(BlockServices, ASearchForDirectoriesPassesOverTheDots) {
  test::fs::create_directories(station.host_path(R"(C:\TOP\EMPTY)"));
  EXPECT_EQ(file.find(R"(C:\TOP\*.*)", FileBlock::Search::directories), kOk);
  EXPECT_EQ(file.found_name, "EMPTY");
  // EMPTY holds nothing but the entries for itself and its parent, so passing over them leaves
  // nothing to find.
  file.find(R"(C:\TOP\EMPTY\*.*)", FileBlock::Search::directories);
  EXPECT_EQ(file.result, Triple(kNothingFound));
  EXPECT_EQ(file.find(R"(C:\TOP\*.*)"), kNothingFound);
  EXPECT_EQ(file.find(R"(C:\DATA\*.TXT)"), kOk);
  EXPECT_EQ(file.found_name, "OLD.TXT");
}

TEST_F(BlockServices, StorageRunsOutAndComesBack) {
  StorageBlock storage;
  // Keeps the address of the last block granted, because the loop ends with a call that fails. The
  // earlier blocks stay allocated, so releasing this one makes the room that the next allocation
  // gets back at the same address.
  machine::FarPtr last{};
  while (storage.allocate(60'000) == kOk) last = storage.storage;
  EXPECT_EQ(storage.result, Triple(kExhausted, Error::not_enough_memory));
  EXPECT_THAT(station.errors(), IsEmpty()) << "a caller decides what a lack of memory is worth";
  EXPECT_EQ(storage.release(last), kOk);
  EXPECT_EQ(storage.allocate(60'000), kOk);
  EXPECT_TRUE(storage.storage == last);
}

TEST_F(BlockServices, AStorageBlockIsSignedByTheServiceThatFailedIt) {
  StorageBlock storage;
  storage.caller.fill("QXLCCPMI");
  ASSERT_EQ(storage.allocate(32), kOk);
  EXPECT_EQ(storage.service.whole(), "        ");
  // Inside the block, where DOS finds no header of one.
  std::ranges::fill(machine::memory(storage.storage, 16), std::byte{0});
  // One segment further is 16 bytes further. DOS looks for a control block in the paragraph before
  // the address it is to free, which is here the storage's first, just filled with zeros, so it
  // answers error 9.
  const machine::FarPtr inside = machine::far_ptr(storage.storage.segment + 1);
  EXPECT_EQ(storage.release(inside), Pair(16, 20));

  std::string expected(StorageBlock::kSize, '\0');
  expected.replace(0, 34,
                   test::from_hex("34 00 00 08") + "QXLCS0MBQXLCCPMIQXLCSPM3" +
                       test::from_hex("10 00 14 00 09 00"));
  // The record shows the address that release was given, followed by 0x20, the 32 bytes still in
  // the block from the allocation.
  expected.replace(
      38, 6, std::string(machine::as_text(machine::bytes_of(inside))) + test::from_hex("20 00"));
  const auto errors = station.errors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_EQ(errors[0].component, "QXLCCPMI");
  EXPECT_EQ(errors[0].code, "0004");
  EXPECT_EQ(errors[0].data, expected);
}

TEST_F(BlockServices, AProgramLearnsItsPath) {
  ProcessBlock process;
  QXLCSPP4(process);
  EXPECT_EQ(process.result, Triple(kOk));
  EXPECT_EQ(process.command_line, R"(C:\SKVR\BIN\INSAGENT.EXE)");
  EXPECT_EQ(process.process_id, current_psp());
}

TEST_F(BlockServices, PathsAreBuilt) {
  ASSERT_EQ(DosChDir(R"(C:\SKVR)"), Error::none);
  // The drive in the first column wins over one in the directory, and a relative directory starts
  // from the current one: C with "D:.." goes up from C:\SKVR to C:\. Trailing blanks are dropped
  // and letters become capitals.
  const struct {
    char drive;
    std::string_view directory, name, extension, path;
  } cases[] = {
      {'d', "", "CMF00001.CLI", "CLI  ", R"(D:\CMF00001.CLI)"},
      {'\0', "D:", "CMF*    ", "", R"(D:\CMF*)"},
      {' ', "bin", "A", "B", R"(C:\SKVR\BIN\A.B)"},
      {'\0', R"(C:\DATA\)", "A", "", R"(C:\DATA\A)"},
      {'C', R"(D:..)", "A", "", R"(C:\A)"},
  };
  PathBlock path;
  for (const auto& row : cases) {
    EXPECT_EQ(path.build(row.drive, row.directory, row.name, row.extension), kOk);
    EXPECT_EQ(path.full_path, row.path);
  }

  // The block still has drive C and the name A from the last row, so only the directory is set
  // here. Its last level BIN gives way to OTHER.
  path.directory.fill(R"(\SKVR\BIN)");
  path.build_option = PathBlock::BuildOption::replace_last_level;
  path.last_level.fill("OTHER");
  QXLCRPGA(path);
  EXPECT_EQ(path.full_path, R"(C:\SKVR\OTHER\A)");
  path.last_level.fill(std::string(250, 'X'));  // with the rest, 260 bytes
  QXLCRPGA(path);
  EXPECT_EQ(path.result, Triple(kExhausted));

  path.build('C', "", " ", "");
  EXPECT_EQ(path.result, Triple(kBadParameter, 1));
  EXPECT_EQ(path.build('Q', "", "A", ""), kBadParameter);
  // Three calls failed but two are recorded: running out of room is left to the caller, as with
  // storage.
  EXPECT_THAT(station.errors(), SizeIs(2));
}

TEST_F(BlockServices, PathsAreSplit) {
  PathBlock path;
  const auto split = [&](std::string_view whole) {
    path.full_path = whole;
    QXLCRPGA(path);
    return path.drive + ('|' + std::string(path.directory.view())) + '|' +
           std::string(path.name.view()) + '|' + std::string(path.extension.view());
  };
  EXPECT_EQ(split(R"(data\old.txt)"), R"(C|C:\DATA|OLD|TXT)");
  // The dot in V1.0 belongs to the directory, so README has no extension.
  EXPECT_EQ(split(R"(D:\V1.0\README)"), R"(D|D:\V1.0|README|)");
}

TEST_F(BlockServices, ABreakKeyEndsTheProgramAndLeavesNoVectorBehind) {
  for (const auto key : {pc::BreakKey::ctrl_c, pc::BreakKey::ctrl_break}) {
    station.start();
    // Read before the program starts, to compare with the slot after its end. QXLCRPG0 runs twice
    // in between, so a second call must not lose the original vector.
    const machine::FarPtr before = machine::vector_slot(machine::vectors::kCtrlBreak);
    const pc::Ending ending = station.run([&] {
      PathBlock path;
      QXLCRPG0(path);
      QXLCRPG0(path);
      station.pc().keyboard().press(key);
      // The key is already waiting, and the program ends in this call: exit code 1 shows that the
      // return of 0 is not reached.
      DosSleep(1000);
      return 0;
    });
    EXPECT_EQ(ending.exit_code, 1);
    EXPECT_EQ(break_key(), key == pc::BreakKey::ctrl_c ? BreakKey::ctrl_c : BreakKey::ctrl_break);
    EXPECT_TRUE(machine::vector_slot(machine::vectors::kCtrlBreak) == before);
  }
}

}  // namespace
}  // namespace platform
