// DOS's side of a network drive, seen by a redirector that only takes notes.
#include "host/pc/dos_fixture.h"

namespace test {
namespace {

using namespace machine;

constexpr std::string_view kRoot = R"(\\SERVER\RES:\)";

// Where each DOS version keeps what a redirector uses: the size of one current directory entry,
// then offsets into the swappable data area.
struct Version {
  u8 major;
  u16 directory_size, first_name, second_name, search_block, found_entry, search_attributes;
};

class DosNetwork : public DosTest, public testing::WithParamInterface<Version> {
 protected:
  struct Note {
    int function;
    u16 parameter;
    std::string name;
  };

  // The version must be set before power_on. Function 5D06h then gives the swappable area, and 52h
  // the list whose pointer at 16h leads to the current directories. Entry 25, counted from A: as
  // 0, is made a network drive by hand.
  DosNetwork() {
    workstation.config.dos_major = GetParam().major;
    workstation.power_on();
    call({.ax = 0x5D06});
    swappable = r.ds_si();
    call({.ax = 0x5200});
    drive = &at<CurrentDirectory>(at<FarPtr>(r.es_bx() + 0x16) + 25 * GetParam().directory_size);
    drive->path.fill(kRoot);
    drive->root_length = u16(kRoot.size());
    drive->flags = 0xC000;

    redirector.emplace(workstation, 0x2F, [this](Registers& registers) {
      // The interrupt pushed six bytes (IP, CS and flags), so the word DOS pushed as a parameter
      // is at SP + 6. The note is taken before `serve` can change anything.
      notes.push_back({registers.al(), at<le16>(registers.ss_sp() + 6),
                       std::string(text_at(swappable + GetParam().first_name, 128))});
      serve(registers);
      return true;
    });
  }

  FarPtr swappable;
  CurrentDirectory* drive;
  std::optional<Hook> redirector;
  // Left as it is, this changes no register, which DOS takes for success.
  std::function<void(Registers&)> serve = [](Registers&) {};
  std::vector<Note> notes;
};

// The steps run in order on one current directory: after the third, Z:A.B means DIR\A.B and Z:..\A
// means A. The parameter is the open mode or the attributes; for 5Bh, 0x0100 is added.
TEST_P(DosNetwork, HandsOverNamesAndTheStackParameter) {
  const struct {
    u16 ax, cx;
    const char* name;
    Note expected;
  } steps[] = {
      {0x4300, 0, R"(z:\)", {0x0F, 0, ""}},
      {0x3900, 0, "z:dir", {0x03, 0, "DIR"}},
      {0x3B00, 0, R"(Z:\DIR\)", {0x05, 0, "DIR"}},
      {0x4301, 0x21, "Z:A.B", {0x0E, 0x21, R"(DIR\A.B)"}},
      {0x3D42, 0, R"(Z:..\A)", {0x16, 0x42, "A"}},
      {0x3C00, 0x02, R"(Z:\A)", {0x17, 0x0002, "A"}},
      {0x5B00, 0x02, R"(Z:\A)", {0x17, 0x0102, "A"}},
      {0x4100, 0, R"(\\server\res:\a)", {0x13, 0, "A"}},
      {0x3A00, 0, "Z:SUB", {0x01, 0, R"(DIR\SUB)"}},
      {0x5600, 0, "Z:A", {0x11, 0, R"(DIR\A)"}},
      {0x4E00, 0, R"(Z:\*.*)", {0x1B, 0, "????????.???"}},
      {0x4E00, 0, R"(Z:\*)", {0x1B, 0, "????????"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    notes.clear();
    EXPECT_EQ(outcome({.ax = step.ax, .cx = step.cx}, step.name, "Z:B"), 0);
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_EQ(notes[0].function, step.expected.function);
    EXPECT_EQ(notes[0].parameter, step.expected.parameter);
    EXPECT_EQ(notes[0].name, std::string(kRoot) + step.expected.name);
  }
  // Only the rename hands over a second name, and the searches after it leave that in place.
  EXPECT_EQ(text_at(swappable + GetParam().second_name, 128), std::string(kRoot) + R"(DIR\B)");
  EXPECT_EQ(canonical("Z:"), std::string(kRoot) + "DIR");
}

TEST_P(DosNetwork, AFileLivesInItsOpenFileEntry) {
  const int handle = call({.ax = 0x3D02}, "Z:A");
  // During a read DOS points the transfer address at the caller's buffer, and must put the
  // program's own back afterwards. The redirector stores one byte there and reports one in CX, so
  // five asked for give "x".
  serve = [&](Registers& registers) {
    at<char>(at<FarPtr>(swappable + 0x0C)) = 'x';
    at<OpenFile>(registers.es_di()).position = 0x10002;
    registers.cx = 1;
  };
  call({.ax = 0x2F00});
  const FarPtr transfer_address = r.es_bx();
  EXPECT_EQ(read(handle, 5), "x");
  call({.ax = 0x2F00});
  EXPECT_EQ(r.es_bx(), transfer_address);
  // 0x10002 comes back in two halves, 1 in DX and 2 in AX.
  EXPECT_EQ(call({.ax = 0x4202, .bx = u16(handle)}), 2);
  EXPECT_EQ(r.dx, 1);

  call({.ax = 0x5701, .bx = u16(handle), .cx = 0x1234, .dx = 0x5678});
  serve = [](Registers& registers) {
    const OpenFile& entry = at<OpenFile>(registers.es_di());
    EXPECT_EQ(entry.handle_count, 1);
    EXPECT_EQ(entry.date, 0x5678);
    EXPECT_TRUE(entry.device_info & 0x4000);
    registers.ax = 53;
    registers.set_carry(true);
  };
  notes.clear();
  // Closing a duplicate only lowers the count; the redirector hears of the last close alone. Even
  // when that fails with 53, the handle is gone, hence 6 the next time.
  EXPECT_EQ(close(call({.ax = 0x4500, .bx = u16(handle)})), 0);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(close(handle), error(53));
  EXPECT_EQ(close(handle), error(6));
}

TEST_P(DosNetwork, EachSearchGetsItsOwnBlockBack) {
  auto& block = at<SearchBlock>(swappable + GetParam().search_block);
  u16 handles = 0;
  serve = [&](Registers& registers) {
    EXPECT_EQ(at<u8>(swappable + GetParam().search_attributes), 0x16);
    // Only a first search fills the block, with handle 1 and then 2. A later call must find it as
    // DOS restored it from the program's transfer area.
    if (registers.al() == 0x1B) block = {.drive = 25 | 0x80, .handle = ++handles};
    at<DirectoryEntry>(swappable + GetParam().found_entry) = {
        .name = {{'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'B', ' ', ' '}},
        .size = u32{block.handle}};
  };
  for (const u16 search : {0, 1}) use_search(search), outcome({.ax = 0x4E00, .cx = 0x16}, "Z:*.*");
  const FindData& found = use_search(0);
  // The block last held handle 2, so a size of 1 proves that the first search's own block came
  // back. Its attributes return too, though CX is now 0.
  EXPECT_EQ(outcome({.ax = 0x4F00}), 0);
  EXPECT_EQ(found.name.view(), "A.B");
  EXPECT_EQ(found.size, 1U);
}

TEST_P(DosNetwork, TheEndOfAProgramClosesItsFiles) {
  workstation.run([&] { return call({.ax = 0x3D00}, "Z:A"); });
  EXPECT_EQ(notes.back().function, 0x06);
}

TEST_P(DosNetwork, DescribesTheDriveAndSurvivesLosingIt) {
  serve = [](Registers& registers) {
    EXPECT_EQ(text_at(registers.es_di(), 67), kRoot);
    // The redirector gives all clusters in BX and free ones in DX; function 36h answers the other
    // way round.
    registers.set_al(8), registers.bx = 500, registers.cx = 512, registers.dx = 20;
  };
  EXPECT_EQ(call({.ax = 0x3600, .dx = 26}), 8);
  EXPECT_EQ(r.bx, 20);
  EXPECT_EQ(r.dx, 500);
  call({.ax = 0x4409, .bx = 26});
  EXPECT_EQ(r.dx, 0x1000);

  // The check above expects a path at ES:DI, which opening a file does not pass.
  serve = [](Registers&) {};
  call({.ax = 0x0E00, .dx = 25});
  const int handle = call({.ax = 0x3D00}, "A");
  // With the drive lost while it is the default and a file is open on it, calls must fail with an
  // error, and C: must still work.
  redirector.reset();
  drive->flags = 0;
  EXPECT_EQ(read(handle, 1), "error 1");
  EXPECT_EQ(call({.ax = 0x3D00}, "A"), error(3));
  EXPECT_EQ(call({.ax = 0x4700}), error(15));
  EXPECT_EQ(canonical("C:A"), R"(C:\A)");
}

INSTANTIATE_TEST_SUITE_P(Layouts, DosNetwork,
                         testing::Values(Version{3, 81, 0x92, 0x112, 0x192, 0x1A7, 0x23A},
                                         Version{6, 88, 0x9E, 0x11E, 0x19E, 0x1B3, 0x24D}));

}  // namespace
}  // namespace test
