// An attached drive against a local one: the whole road, through DOS and TCP to the real server.
#include <gmock/gmock.h>

#include <sstream>

#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "support/served.h"

namespace {

using namespace platform;
namespace attribute = machine::attribute;
namespace open_mode = machine::open_mode;

// The local and the served disk get the same size, so that AFullDisk can expect the same numbers
// of both.
constexpr u64 kDiskSize = 512 * 1024;

// i * 7 alone would repeat after 256 bytes; i / 251 shifts it, so byte 0 is 0 and byte 256 is 1. A
// block that lands in the wrong place is noticed.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
  return bytes;
}

int number(Error error) { return int(error); }

// Gives 0 or the DOS error, whether creating or writing has failed. An existing file is cut to
// nothing first.
int put(const std::string& path, std::string_view content, u16 attributes = 0) {
  auto file = FileHandle::create(path, attributes);
  return number(file ? file->write(machine::as_bytes(content)) : file.error());
}

// "?" means that opening or seeking failed, while an empty text means that nothing could be read.
// The buffer is longer than the largest file read here and, being over 64K, takes more than one
// DOS call.
std::string get(const std::string& path, i32 distance = 0, Origin origin = Origin::start) {
  const auto file = FileHandle::open(path);
  if (!file || !file->seek(distance, origin)) return "?";
  std::vector<std::byte> buffer(300000);
  return std::string(machine::as_text(std::span(buffer).first(file->read(buffer).value_or(0))));
}

// The closing number is 0 if the search ran to its end, otherwise the error that broke it off; an
// empty directory therefore gives just "0".
std::string list(const std::string& wanted, u16 attributes) {
  std::ostringstream names;
  Search search(wanted, attributes);
  while (const auto entry = search.next()) names << entry->name << '=' << entry->size << ' ';
  names << (search.broke_off() ? number(search.error()) : 0);
  return names.str();
}

// The DOS version's two numbers, and the drive.
class AnyDrive : public testing::TestWithParam<std::tuple<std::pair<int, int>, char>> {
 protected:
  // Version and local drive are set before the power comes on. The drive is selected last, because
  // Z: exists only once it is attached.
  AnyDrive() {
    std::tie(workstation.config.dos_major, workstation.config.dos_minor) = std::get<0>(GetParam());
    workstation.add_drive('D').size = kDiskSize;
    workstation.power_on();
    served.attach('Z', "FILESERV");
    DosSelectDisk(drive_number(letter));
  }

  const char letter = std::get<1>(GetParam());
  test::Workstation workstation;
  // Declared after the workstation it refers to, so it is destroyed first.
  test::Served served{workstation, kDiskSize};
};

TEST_P(AnyDrive, Files) {
  EXPECT_EQ(drive_is_remote(letter).value_or(false), letter == 'Z');
  EXPECT_EQ(put("big.dat", pattern(200000)), 0);
  EXPECT_TRUE(get("BIG.DAT") == pattern(200000));
  EXPECT_EQ(get("BIG.DAT", -3, Origin::end), pattern(200000).substr(199997));
  // Seeking beyond the end succeeds, and the read then gives nothing.
  EXPECT_EQ(get("BIG.DAT", 200001), "");
  EXPECT_EQ(put("BIG.DAT", "short"), 0);
  EXPECT_EQ(get("BIG.DAT"), "short");

  EXPECT_EQ(number(FileHandle::open("NONE").error()), 2);
  EXPECT_EQ(number(FileHandle::open(R"(NO\FILE)").error()), 3);
  EXPECT_EQ(number(FileHandle::create_new("BIG.DAT").error()), 80);
  // The file is opened for reading, so the write is denied.
  EXPECT_EQ(number(FileHandle::open("BIG.DAT")->write(machine::as_bytes("x"))), 5);
  {
    // The holder denies writing to others, so a second open for writing ends in 32, a sharing
    // violation, while reading still works.
    const auto holder = FileHandle::open("BIG.DAT", open_mode::kReadWrite | open_mode::kDenyWrite);
    EXPECT_EQ(number(FileHandle::open("BIG.DAT", open_mode::kWrite | open_mode::kDenyNone).error()),
              32);
    EXPECT_EQ(get("BIG.DAT"), "short");
  }

  {
    const auto file = FileHandle::open("BIG.DAT");
    // Function 0x4400 asks DOS for the device information of a handle, which comes back in DX.
    machine::Registers device{.ax = 0x4400, .bx = file->get()};
    machine::interrupt(0x21, device);
    EXPECT_FALSE(device.carry());
    EXPECT_EQ(device.dx & 0x8000, letter == 'Z' ? 0x8000 : 0);  // only a server's file is remote
  }

  u16 attributes = 0;
  // The read-only attribute does not bind the handle that creates the file, so "line" is written;
  // creating the file again and deleting it then fail with 5.
  EXPECT_EQ(put("LOG", "line", attribute::kReadOnly), 0);
  EXPECT_EQ(number(DosQFileMode("LOG", attributes)), 0);
  EXPECT_EQ(attributes, attribute::kReadOnly | attribute::kArchive);
  EXPECT_EQ(put("LOG", "other"), 5);
  EXPECT_EQ(number(DosDelete("LOG")), 5);
  EXPECT_EQ(number(DosSetFileMode("LOG", 0)), 0);
  // A rename does not replace an existing file.
  EXPECT_EQ(number(DosMove("LOG", "BIG.DAT")), 5);
  EXPECT_EQ(number(DosMove("LOG", "OLD")), 0);
  EXPECT_EQ(get("OLD"), "line");
  EXPECT_EQ(number(DosDelete("OLD")), 0);
  EXPECT_EQ(number(DosDelete("OLD")), 2);
}

TEST_P(AnyDrive, Directories) {
  EXPECT_EQ(list("*.*", kAnyEntry), "0");
  EXPECT_EQ(number(make_directory("SUB")), 0);
  EXPECT_EQ(number(make_directory("SUB")), 5);
  EXPECT_EQ(number(change_directory("NONE")), 3);
  EXPECT_EQ(number(change_directory("SUB")), 0);
  EXPECT_EQ(current_directory().value_or(""), letter + std::string(R"(:\SUB)"));
  put("A.TXT", "a");
  put("B.DAT", "bb", attribute::kHidden);
  // The directory must not be the current one when it is removed at the end.
  EXPECT_EQ(number(change_directory("..")), 0);

  EXPECT_EQ(list(R"(SUB\*.*)", kAnyEntry), ".=0 ..=0 A.TXT=1 B.DAT=2 0");
  // Without attributes the search leaves out directories and the hidden B.DAT.
  EXPECT_EQ(list(R"(SUB\*.*)", 0), "A.TXT=1 0");
  EXPECT_EQ(list(R"(SUB\?.D*)", kAnyEntry), "B.DAT=2 0");
  EXPECT_EQ(list(R"(NONE\*.*)", kAnyEntry), "3");
  // Removal fails with 5 while the two files are in it.
  EXPECT_EQ(number(remove_directory("SUB")), 5);
  remove_file(R"(SUB\A.TXT)");
  remove_file(R"(SUB\B.DAT)");
  EXPECT_EQ(number(remove_directory("SUB")), 0);
}

TEST_P(AnyDrive, AFullDisk) {
  const auto free_bytes = [] {
    // Drive 0 stands for the current one, which the fixture has selected.
    Allocation space;
    EXPECT_EQ(DosQFSInfo(0, space), Error::none);
    return u64{space.free_units} * space.sectors_per_unit * space.bytes_per_sector;
  };
  EXPECT_EQ(free_bytes(), kDiskSize);
  // One byte too many: the write fails, but what fitted stays, so the file has 524288 bytes and
  // nothing is free.
  EXPECT_EQ(put("BIG", pattern(kDiskSize + 1)), number(Error::disk_full));
  EXPECT_EQ(free_bytes(), 0);
  EXPECT_EQ(list("BIG", 0), "BIG=524288 0");
}

// Two DOS versions and two drives make four runs of each test, with D: as the measure for Z:.
INSTANTIATE_TEST_SUITE_P(Redirector, AnyDrive,
                         testing::Combine(testing::Values(std::pair(3, 30), std::pair(6, 22)),
                                          testing::Values('D', 'Z')));

}  // namespace
