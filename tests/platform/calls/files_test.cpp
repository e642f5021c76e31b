/*
 * Drives the calls for files, directories and drives against the simulated PC `ws`, and checks
 * what they leave on its disks as well as what they return. The usual path is to put files there
 * with ws.write, make the call, and read the result back with ws.read or ws.exists. Two tests also
 * compare next_handle before and after, so a call that leaves a handle open shows up as a higher
 * number. Unqualified names resolve against drive C and its current directory.
 */
#include "platform/calls/files.h"

#include "machine/dos_memory.h"
#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "support/program_test.h"

namespace platform {
namespace {

using machine::Function;
using test::kHyou;
using FileCalls = test::ProgramTest;

constexpr machine::FileTime kSomeTime{.date = 0x1A65, .time = 0x6B2D};

// The handle that the next open gets; it rises when one has been left open.
Handle next_handle() { return FileHandle::create(R"(C:\PROBE)")->get(); }

TEST_F(FileCalls, ChecksTheLengthOfEachPartOfAName) {
  // "C:12345678" shows that the drive prefix does not count towards the eight characters. In
  // "A.12345678.B" the middle part may be eight long, while "A.LONG" below fails with four after
  // its last dot.
  for (const std::string& good : std::initializer_list<std::string>{
           R"(C:\DIR\FILENAME.EXT)", R"(\A\B)", "C:", R"(..\X)", "C:12345678", "A.12345678.B",
           "*.*", R"(C:\)" + kHyou + R"(\A)"}) {
    EXPECT_EQ(CheckName83(good), NameForm::good) << good;
  }
  // An empty name and an empty part between two backslashes are bad too. The seven digits around
  // kHyou leave room for one more byte, and kHyou needs more than that.
  for (const std::string& bad :
       std::initializer_list<std::string>{"", R"(A\\B)", "123456789", "123456789.A", "A.LONG",
                                          R"(A.LONG\B)", "AB:C", "1234" + kHyou + "789"}) {
    EXPECT_EQ(CheckName83(bad), NameForm::bad) << bad;
  }
}

TEST_F(FileCalls, OpensByActionAndNeverTruncates) {
  // The low digit of `action` says what to do with a file that exists, the high digit what to do
  // with one that does not: 0x10 refuses OLD, and 0x01 refuses NEW. The order of the rows matters,
  // since NEW must still be missing in the fourth row and is created by the fifth.
  struct Case {
    const char* path;
    u16 action, mode;
    Error error;
    OpenOutcome outcome;
  };
  // clang-format off
  constexpr Case kCases[] = {
      {"OLD",          0x01, 0x40, Error::none,           OpenOutcome::opened},
      {"OLD",          0x12, 0x41, Error::none,           OpenOutcome::opened_for_writing},
      {"OLD",          0x10, 0x42, Error::file_exists,    OpenOutcome::none},
      {"NEW",          0x01, 0x40, Error::file_not_found, OpenOutcome::none},
      {"NEW",          0x12, 0x42, Error::none,           OpenOutcome::created},
      {R"(NO\NEW)",    0x12, 0x42, Error::path_not_found, OpenOutcome::none},
      {"TOOLONGNAME",  0x12, 0x42, Error::name_not_8_3,   OpenOutcome::none},
      {R"(A:\FILE)",   0x01, 0x40, Error::not_ready,      OpenOutcome::none},
  };
  // clang-format on
  ws.write(R"(C:\OLD)", "kept");
  // Taken before the loop. A successful row gets this same number again only if the rows before it
  // gave their handles back.
  const Handle first_free = next_handle();
  for (const Case& c : kCases) {
    // 99 is a mark: after a failed open it must still be there, which shows that the call left the
    // caller's variable alone.
    Handle handle = 99;
    OpenOutcome outcome{};
    EXPECT_EQ(DosOpen(c.path, handle, outcome, 0, c.action, c.mode), c.error) << c.path;
    EXPECT_EQ(outcome, c.outcome) << c.path;
    EXPECT_EQ(handle, failed(c.error) ? 99 : first_free);
    DosClose(handle);
  }
  // OLD was opened twice, once by action 0x12 for writing, and its content must have outlived
  // both.
  EXPECT_EQ(ws.read(R"(C:\OLD)"), "kept");
}

TEST_F(FileCalls, TellsOfDrivesAndTheirMedia) {
  ws.add_drive('B', pc::DriveConfig::Kind::diskette);
  // The other tests make calls without this, so the fixture has already started the machine;
  // starting again brings in the drive just added.
  start();
  Handle handle = 0;
  OpenOutcome outcome{};
  EXPECT_EQ(DosOpen("A:", handle, outcome, 0, 1, kDriveMode), Error::not_ready);
  EXPECT_EQ(DosOpen("B:", handle, outcome, 0, 1, kDriveMode), Error::none);

  Allocation space;
  EXPECT_EQ(DosQFSInfo(1, space), Error::not_ready);
  // Drives count from 1 for A, so 26 is Z and 27 lies just past the last letter.
  EXPECT_EQ(DosQFSInfo(27, space), Error::invalid_drive);
  ASSERT_EQ(DosQFSInfo(drive_number('e'), space), Error::none);
  // Nothing has been written to E yet, so its free space in bytes is the whole size of the drive.
  EXPECT_EQ(space.free_units * space.sectors_per_unit * space.bytes_per_sector, kSmallDrive);

  u16 drive = 0;
  u32 map = 0;
  DosSelectDisk(4);
  DosQCurDisk(drive, map);
  // Bit 0 of the map stands for A, so five set bits are the drives A to E; the current drive 4 is
  // D.
  EXPECT_EQ(std::pair(drive, map), std::pair(u16{4}, 0b11111U));
  // The fallback is the wrong answer on purpose: a call that fails gives true and so fails the
  // check as well.
  EXPECT_FALSE(drive_is_fixed('B').value_or(true));
  EXPECT_FALSE(drive_is_remote('C').value_or(true));
  EXPECT_EQ(logical_drive_map('Q').error(), Error::invalid_drive);
}

TEST_F(FileCalls, MovesMoreThanASegmentFromAndToAnyMemory) {
  // A DOS read or write takes a 16-bit count, at most 65,535 bytes, so this length cannot go
  // through in one call.
  const std::string content = test::patterned(150'000);
  const std::string path = R"(C:\)" + kHyou + R"(\)" + test::kDi + ".DAT";
  ASSERT_EQ(DosMkDir(R"(C:\)" + kHyou), Error::none);
  const auto file = FileHandle::create(path);
  ASSERT_EQ(file.error(), Error::none);
  EXPECT_EQ(file->write(machine::as_bytes(content)), Error::none);

  const machine::DosMemory block(60'000);
  // After the first 60,000 bytes 90,000 are left, 10,000 fewer than this buffer holds. The read
  // must stop at the end of the file, and its count then trims the buffer.
  std::vector<std::byte> rest(100'000);
  EXPECT_EQ(file->seek(-150'000, Origin::end).value_or(1), 0U);
  EXPECT_EQ(file->read(block.bytes()).value_or(0), 60'000U);
  rest.resize(file->read(rest).value_or(0));
  // Comparing inside EXPECT_TRUE keeps a failure from printing both strings of 150,000 bytes.
  EXPECT_TRUE(std::string(machine::as_text(block.bytes())).append(machine::as_text(rest)) ==
              content);
}

TEST_F(FileCalls, AFullDiskIsAShortWrite) {
  std::size_t written = 0;
  const std::string content(kSmallDrive + 1, 'x');
  // The temporary FileHandle lives until the end of the full expression, so the file is still open
  // while DosWrite uses its handle.
  EXPECT_EQ(DosWrite(FileHandle::create("E:BIG")->get(), machine::as_bytes(content), written),
            Error::none);
  // A full disk gives no error, so a caller has to compare this count with the length it asked
  // for.
  EXPECT_EQ(written, kSmallDrive);
}

TEST_F(FileCalls, RefusesANameThatDosWouldSeeCut) {
  ws.write(R"(C:\A)", "");
  // The length of 3 keeps the zero byte inside the string. DOS ends a path at the first zero and
  // would delete the file A, which is why A must still exist at the end.
  EXPECT_EQ(remove_file(std::string("A\0B", 3)), Error::path_not_found);
  EXPECT_EQ(remove_file(std::string(200, 'A')), Error::path_not_found);
  EXPECT_TRUE(ws.exists(R"(C:\A)"));
}

TEST_F(FileCalls, SetsAndFindsTheStatusOfAFile) {
  ws.write(R"(C:\F.TXT)", "12345");
  ASSERT_EQ(DosSetPathInfo("F.TXT", {.written = kSomeTime, .attributes = 0x03}), Error::none);
  FileStatus status;
  ASSERT_EQ(DosQPathInfo("F.TXT", status), Error::none);
  // Only `written` was set, yet `created` gives the same time back.
  EXPECT_EQ(std::tie(status.created, status.size, status.attributes), std::tuple(kSomeTime, 5U, 3));
  EXPECT_EQ(DosQPathInfo("F.TXT", status, 2), Error::invalid_level);

  FindRecord found;
  // Attribute 0x03 is read-only plus hidden, so a search that does not ask for hidden files must
  // miss F.TXT.
  EXPECT_TRUE(failed(DosFindFirst("*.TXT", 0, found)));
  ASSERT_EQ(DosFindFirst("*.TXT", machine::attribute::kHidden, found), Error::none);
  EXPECT_EQ(std::tie(found.name, found.written, found.size), std::tuple("F.TXT", kSomeTime, 5U));
  EXPECT_EQ(DosFindNext(found), Error::no_more_files);

  const Handle first_free = next_handle();
  // From here on reading or setting a file's time fails. Both calls below must pass that error on
  // and still close what they opened, or next_handle would come out higher.
  const test::Hook fault = failing(Function::file_time, Error::read_fault);
  EXPECT_EQ(DosQPathInfo("F.TXT", status), Error::read_fault);
  EXPECT_EQ(DosSetPathInfo("F.TXT", status), Error::read_fault);
  EXPECT_EQ(next_handle(), first_free);
}

TEST_F(FileCalls, MovesWithinAndBetweenDrives) {
  ws.write(R"(C:\ONE)", "content");
  ws.write(R"(C:\TAKEN)", "other");
  // Within a drive this is a rename, but the next move crosses to D, where the content has to
  // arrive and the source has to go.
  EXPECT_EQ(DosMove("ONE", "c:TWO"), Error::none);
  EXPECT_EQ(DosMove("TWO", "D:THREE"), Error::none);
  // An existing target is refused, and the source must still be whole afterwards.
  EXPECT_EQ(DosMove("D:THREE", "TAKEN"), Error::access_denied);
  EXPECT_EQ(ws.read(R"(D:\THREE)"), "content");
  EXPECT_FALSE(ws.exists(R"(C:\ONE)") || ws.exists(R"(C:\TWO)"));
}

TEST_F(FileCalls, QualifiesAndValidatesNames) {
  ws.write(R"(C:\DIR\F)", "");
  ASSERT_EQ(DosChDir("DIR"), Error::none);
  // Room for exactly the eight characters of C:\DIR\F and the closing zero. With a size of 8 the
  // zero no longer fits.
  char name[9];
  EXPECT_EQ(DosQPathInfoName("f", kFullNameLevel, name), Error::none);
  EXPECT_STREQ(name, R"(C:\DIR\F)");
  EXPECT_EQ(DosQPathInfoName("f", kFullNameLevel, {name, 8}), Error::buffer_too_small);
  EXPECT_EQ(DosQPathInfoName("G", kFullNameLevel, name), Error::file_not_found);
  // 0x83 is the first byte of a double-byte character and takes the | as its second, so this is no
  // forbidden character, unlike the one in "A|B". The file need not exist at this level.
  EXPECT_EQ(DosQPathInfoName("C:\\\x83|", kValidateLevel, name), Error::none);
  // The parts of the last name all fit 8.3; what makes it invalid is its length as a whole, 63
  // characters before the current directory is put in front.
  for (const char* invalid :
       {"A|B", R"(\A:B)", R"(12345678\12345678\12345678\12345678\12345678\12345678\1234567\F)"}) {
    EXPECT_EQ(DosQPathInfoName(invalid, kValidateLevel, name), Error::invalid_name) << invalid;
  }
}

}  // namespace
}  // namespace platform
