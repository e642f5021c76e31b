#include "host/pc/dos_fixture.h"

namespace test {
namespace {

using machine::Function;
using DosFiles = DosTest;

TEST_F(DosFiles, NamesBecomeCanonical) {
  workstation.config.country = 81;
  workstation.write(R"(C:\DIR\SUB\X)", "");
  workstation.power_on();
  ASSERT_EQ(outcome({.ax = dos(Function::change_directory)}, "dir/sub"), 0);
  const std::string deep = R"(\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK)";
  const std::string no_path = "error " + std::to_string(u16(Error::path_not_found));
  const std::string no_file = "error " + std::to_string(u16(Error::file_not_found));
  const std::pair<std::string, std::string> cases[] = {
      {"x", R"(C:\DIR\SUB\X)"},
      {"c:", R"(C:\DIR\SUB)"},
      {R"(..\.\a.)", R"(C:\DIR\A)"},
      {R"(\)", R"(C:\)"},
      {R"(a:dir\)", R"(A:\DIR\)"},
      {R"(\muchtoolong.text)", R"(C:\MUCHTOOL.TEX)"},
      {R"(\a*.*)", R"(C:\A???????.???)"},
      {"\\\x95\x5C\\\x83\x61z", "C:\\\x95\x5C\\\x83\x61Z"},
      {"\\1234567\x95\x5C", R"(C:\1234567)"},
      {R"(\..\x)", no_path},
      {R"(\a\\b)", no_path},
      {R"(*\x)", no_path},
      {"q:x", no_path},
      {"1:x", no_path},
      {"", no_path},
      {deep + deep, no_path},
      {"a.b.c", no_file},
      {"a|b", no_file},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(canonical(name), expected) << name;
}

TEST_F(DosFiles, RefusesWhatDosRefusesAndChangesNothingThen) {
  workstation.add_drive('D');
  workstation.write(R"(C:\FULL\FILE)", "text");
  workstation.power_on();
  constexpr u8 kNoSuchAccess = 3;  // beside read, write and both
  const struct {
    u16 ax;
    const char *name, *second;
    Error error;
  } steps[] = {
      {dos(Function::make_directory), "HERE", "", Error::none},
      {dos(Function::make_directory), "HERE", "", Error::access_denied},
      {dos(Function::make_directory), R"(NO\SUB)", "", Error::path_not_found},
      {dos(Function::change_directory), R"(FULL\FILE)", "", Error::path_not_found},
      {dos(Function::change_directory), "HERE", "", Error::none},
      {dos(Function::remove_directory), R"(\HERE)", "", Error::current_directory},
      {dos(Function::remove_directory), R"(\FULL)", "", Error::access_denied},  // not empty
      {dos(Function::remove_directory), R"(\NO)", "", Error::path_not_found},
      {dos(Function::rename), R"(\HERE)", R"(\THERE)", Error::access_denied},
      {dos(Function::rename), R"(\FULL\FILE)", "D:FILE", Error::not_same_device},
      {dos(Function::rename), R"(\FULL\FILE)", R"(\FULL)", Error::access_denied},
      {dos(Function::remove), R"(\FULL\*.*)", "", Error::file_not_found},  // no wildcards
      {dos(Function::remove), R"(\FULL)", "", Error::access_denied},
      {dos(Function::open), R"(\FULL)", "", Error::access_denied},
      {dos(Function::open, kNoSuchAccess), R"(\FULL\FILE)", "", Error::invalid_access},
      {dos(Function::create_new), R"(\FULL\FILE)", "", Error::file_exists},
      {dos(Function::open), R"(\FULL\NUL)", "", Error::none},  // a device, in any directory
      {dos(Function::open), R"(\NO\NUL)", "", Error::path_not_found},
      {dos(Function::find_first), R"(\NO\*.*)", "", Error::path_not_found},
      {dos(Function::find_first), "*.TXT", "", Error::no_more_files},
      {0x7100, "", "", Error::invalid_function},  // beyond what DOS 6 has
  };
  for (const auto& step : steps) {
    EXPECT_EQ(outcome({.ax = step.ax}, step.name, step.second), error(step.error))
        << std::hex << step.ax << ' ' << step.name;
  }
  EXPECT_EQ(call({.ax = dos(Function::extended_error)}), int(Error::invalid_function));
  for (const Function function :
       {Function::open_control_block, Function::rename_control_block, Function::parse_file_name}) {
    // They answer in AL alone.
    call({.ax = dos(function)});
    EXPECT_EQ(r.al(), 0xFF) << std::hex << int(function);
  }

  EXPECT_EQ(workstation.read(R"(C:\FULL\FILE)"), "text");
  EXPECT_TRUE(fs::is_directory(workstation.host_path(R"(C:\HERE)")));
  for (const char* path : {R"(C:\THERE)", R"(C:\NO)", R"(D:\FILE)"})
    EXPECT_FALSE(workstation.exists(path)) << path;
}

TEST_F(DosFiles, HandlesShareAPositionAndAnEmptyWriteCutsTheFile) {
  constexpr int kFirstFree = 5;  // after the five standard handles
  constexpr u16 kMostHandles = 20;
  workstation.power_on();
  ASSERT_EQ(call({.ax = dos(Function::create)}, "a"), kFirstFree);
  EXPECT_EQ(write(kFirstFree, "abcdef"), 6);
  EXPECT_EQ(call({.ax = dos(Function::force_handle), .bx = kFirstFree, .cx = 1}),
            dos(Function::force_handle));
  constexpr u8 kFromEnd = 2;
  const u32 back = u32(-4);
  EXPECT_EQ(call({.ax = dos(Function::seek, kFromEnd),
                  .bx = kFirstFree,
                  .cx = u16(back >> 16),
                  .dx = u16(back)}),
            2);
  EXPECT_EQ(close(kFirstFree), 0);
  EXPECT_EQ(close(kFirstFree), error(Error::invalid_handle));
  EXPECT_EQ(read(1, 2), "cd");
  EXPECT_EQ(write(1, ""), 0);
  EXPECT_EQ(workstation.read(R"(C:\A)"), "abcd");

  for (int handle = kFirstFree; handle < kMostHandles; ++handle)
    ASSERT_EQ(call({.ax = dos(Function::open)}, "a"), handle);
  EXPECT_EQ(call({.ax = dos(Function::create)}, "a"), error(Error::too_many_open_files));
  EXPECT_EQ(write(kMostHandles - 1, "x"), error(Error::access_denied));  // opened for reading
  EXPECT_EQ(read(kMostHandles - 1, 9), "abcd");
  EXPECT_EQ(workstation.read(R"(C:\A)"), "abcd");
}

TEST_F(DosFiles, ExtendedOpenSaysWhatItDidAndTemporaryNamesAreNew) {
  enum Did : u16 { opened = 1, created = 2, replaced = 3 };
  constexpr u16 kOpenOrCreate = 0x11, kReplaceOrCreate = 0x12;
  workstation.power_on();
  for (const auto& [action, done, content] : {std::tuple{kOpenOrCreate, created, ""},
                                              {kOpenOrCreate, opened, "kept"},
                                              {kReplaceOrCreate, replaced, ""}}) {
    Registers open{
        .ax = dos(Function::extended_open), .bx = machine::open_mode::kReadWrite, .dx = action};
    open.set_ds_si(put("A"));
    const int handle = call(open);
    EXPECT_EQ(r.cx, done);
    EXPECT_EQ(read(handle, 9), content);
    EXPECT_EQ(write(handle, "kept"), 4);
    EXPECT_EQ(close(handle), 0);
  }

  std::string names[2];
  for (const int i : {0, 1}) {
    const int handle = call({.ax = dos(Function::create_temporary)}, R"(C:\)");
    ASSERT_GT(handle, 0);
    names[i] = machine::text_at(scratch(), 128);
    write(handle, i == 0 ? "first" : "second");
    close(handle);
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(workstation.read(names[0]) + workstation.read(names[1]), "firstsecond");
}

TEST_F(DosFiles, SearchesNestAndSurviveChangesAndAbandonedSearches) {
  for (const char* name : {R"(C:\A)", R"(C:\B)", R"(C:\C)", R"(C:\D)"})
    workstation.write(name, "x");
  workstation.power_on();
  const auto abandon = [&](int count) {
    use_search(1);
    while (count-- > 0) ASSERT_EQ(outcome({.ax = dos(Function::find_first)}, "*.*"), 0);
  };

  const machine::FindData& found = use_search(0);
  std::string names;
  for (int result = outcome({.ax = dos(Function::find_first)}, "*.*"); result == 0;
       result = outcome({.ax = dos(Function::find_next)})) {
    names += found.name.view();
    EXPECT_EQ(found.size, 1U);
    outcome({.ax = dos(Function::rename)}, found.name.view(), "Z" + names);
    outcome({.ax = dos(Function::remove)}, "B");
    abandon(200);
    use_search(0);
  }
  EXPECT_EQ(names, "ACD");
  EXPECT_EQ(outcome({.ax = dos(Function::find_next)}), error(Error::no_more_files));

  // One that has been pushed out does not pass for a finished one.
  outcome({.ax = dos(Function::find_first)}, "*.*");
  abandon(300);
  use_search(0);
  EXPECT_EQ(outcome({.ax = dos(Function::find_next)}), error(Error::invalid_handle));
}

TEST_F(DosFiles, ReportsFreeSpace) {
  constexpr u16 kDriveD = 4, kDriveC = 3, kNoSuchDrive = 27;
  workstation.add_drive('D').size = 20480;
  workstation.write(R"(D:\HALF)", std::string(10240, 'x'));
  workstation.power_on();
  EXPECT_EQ(call({.ax = dos(Function::free_space), .dx = kDriveD}), 1);  // sectors per cluster
  EXPECT_EQ(r.bx * r.cx, 10240);                                         // free
  EXPECT_EQ(r.dx * r.cx, 20480);                                         // in all
  const int full = call({.ax = dos(Function::create)}, "D:FULL");
  EXPECT_EQ(write(full, std::string(10241, 'x')), 10240);

  // The host's own disk, however large, is told within what DOS can count, and never with more
  // free than in all.
  call({.ax = dos(Function::free_space), .dx = kDriveC});
  EXPECT_LT(u64{r.ax} * r.cx * r.dx, u64{1} << 31);
  EXPECT_LE(r.bx, r.dx);
  constexpr int kNoDrive = 0xFFFF;  // this function's only failure, without the carry flag
  EXPECT_EQ(call({.ax = dos(Function::free_space), .dx = kNoSuchDrive}), kNoDrive);
}

TEST_F(DosFiles, AnEmptyDisketteDriveIsACriticalError) {
  enum Verdict : u8 { retry = 1, abort = 2, fail = 3 };
  constexpr u8 kIsFixed = 0x08, kLogicalMap = 0x0E;
  constexpr u8 kTimedOut = 0x80, kAddressMarkNotFound = 0x02;  // the BIOS's statuses
  workstation.add_drive('B', pc::DriveConfig::Kind::diskette);
  workstation.power_on();
  std::vector<u8> verdicts{abort, fail, retry};  // taken from the back
  const Hook handler(workstation, machine::vectors::kCriticalError, [&](Registers& registers) {
    EXPECT_EQ(registers.al(), 0);  // drive A:
    EXPECT_EQ(registers.di, 2);    // not ready
    registers.set_al(verdicts.back());
    verdicts.pop_back();
    return true;
  });
  EXPECT_EQ(call({.ax = dos(Function::open)}, "A:X"), error(Error::not_ready));
  EXPECT_EQ(workstation.run([&] { return call({.ax = dos(Function::open)}, "A:X"); }).exit_code,
            255);
  EXPECT_TRUE(verdicts.empty());

  for (const auto& [drive, status] : {std::pair{0, kTimedOut}, {1, kAddressMarkNotFound}}) {
    Registers sector{.ax = u16(drive), .cx = 1, .dx = 1};
    machine::interrupt(machine::vectors::kAbsoluteRead, sector);
    EXPECT_EQ(sector.ah(), status);
  }
  EXPECT_EQ(call({.ax = dos(Function::ioctl, kIsFixed), .bx = 1}), 0);
  EXPECT_EQ(call({.ax = dos(Function::ioctl, kIsFixed), .bx = 3}), 1);
  EXPECT_EQ(call({.ax = dos(Function::ioctl, kLogicalMap), .bx = 4}), error(Error::invalid_drive));
}

}  // namespace
}  // namespace test
