#include "host/pc/dos_fixture.h"

namespace test {
namespace {

using DosFiles = DosTest;

TEST_F(DosFiles, NamesBecomeCanonical) {
  workstation.config.country = 81;
  workstation.write(R"(C:\DIR\SUB\X)", "");
  workstation.power_on();
  ASSERT_EQ(outcome({.ax = 0x3B00}, "dir/sub"), 0);
  const std::string deep = R"(\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK\ABCDEFGH.IJK)";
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
      {R"(\..\x)", "error 3"},
      {R"(\a\\b)", "error 3"},
      {R"(*\x)", "error 3"},
      {"q:x", "error 3"},
      {"1:x", "error 3"},
      {"", "error 3"},
      {deep + deep, "error 3"},
      {"a.b.c", "error 2"},
      {"a|b", "error 2"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(canonical(name), expected) << name;
}

TEST_F(DosFiles, RefusesWhatDosRefuses) {
  workstation.add_drive('D');
  workstation.write(R"(C:\FULL\FILE)", "text");
  workstation.power_on();
  const struct {
    u16 function;
    const char *name, *second;
    int error;
  } steps[] = {
      {0x3900, "HERE", "", 0},
      {0x3900, "HERE", "", 5},
      {0x3900, R"(NO\SUB)", "", 3},
      {0x3B00, R"(FULL\FILE)", "", 3},
      {0x3B00, "HERE", "", 0},
      {0x3A00, R"(\HERE)", "", 16},
      {0x3A00, R"(\FULL)", "", 5},
      {0x3A00, R"(\NO)", "", 3},
      {0x5600, R"(\HERE)", R"(\THERE)", 5},
      {0x5600, R"(\FULL\FILE)", "D:FILE", 17},
      {0x5600, R"(\FULL\FILE)", R"(\FULL)", 5},
      {0x4100, R"(\FULL\*.*)", "", 2},
      {0x4100, R"(\FULL)", "", 5},
      {0x3D00, R"(\FULL)", "", 5},
      {0x3D03, R"(\FULL\FILE)", "", 12},
      {0x5B00, R"(\FULL\FILE)", "", 80},
      {0x3D00, R"(\FULL\NUL)", "", 0},
      {0x3D00, R"(\NO\NUL)", "", 3},
      {0x4E00, R"(\NO\*.*)", "", 3},
      {0x4E00, "*.TXT", "", 18},
      {0x7100, "", "", 1},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(outcome({.ax = step.function}, step.name, step.second), error(step.error))
        << std::hex << step.function << ' ' << step.name;
  }
  EXPECT_EQ(call({.ax = 0x5900}), 1);
  for (const u16 function : {0x0F00, 0x1100, 0x2900}) {  // they answer in AL alone
    call({.ax = function});
    EXPECT_EQ(r.al(), 0xFF) << std::hex << function;
  }
  EXPECT_EQ(workstation.read(R"(C:\FULL\FILE)"), "text");
}

TEST_F(DosFiles, HandlesShareAPositionAndAnEmptyWriteCutsTheFile) {
  workstation.power_on();
  ASSERT_EQ(call({.ax = 0x3C00}, "a"), 5);
  EXPECT_EQ(write(5, "abcdef"), 6);
  EXPECT_EQ(call({.ax = 0x4600, .bx = 5, .cx = 1}), 0x4600);
  EXPECT_EQ(call({.ax = 0x4202, .bx = 5, .cx = 0xFFFF, .dx = 0xFFFC}), 2);
  EXPECT_EQ(close(5), 0);
  EXPECT_EQ(close(5), error(6));
  EXPECT_EQ(read(1, 2), "cd");
  EXPECT_EQ(write(1, ""), 0);
  EXPECT_EQ(workstation.read(R"(C:\A)"), "abcd");

  for (int handle = 5; handle < 20; ++handle) ASSERT_EQ(call({.ax = 0x3D00}, "a"), handle);
  EXPECT_EQ(call({.ax = 0x3C00}, "a"), error(4));
  EXPECT_EQ(write(19, "x"), error(5));
  EXPECT_EQ(read(19, 9), "abcd");
}

TEST_F(DosFiles, ExtendedOpenSaysWhatItDidAndTemporaryNamesAreNew) {
  workstation.power_on();
  for (const auto& [action, done] : {std::pair{0x11, 2}, {0x11, 1}, {0x12, 3}}) {
    Registers open{.ax = 0x6C00, .bx = 2, .dx = u16(action)};
    open.set_ds_si(put("A"));
    EXPECT_GT(call(open), 0);
    EXPECT_EQ(r.cx, done);
  }
  EXPECT_EQ(write(call({.ax = 0x5A00}, R"(C:\)"), ""), 0);
  const int handle = call({.ax = 0x5A00}, R"(C:\)");
  const std::string name(machine::text_at(scratch(), 128));
  write(handle, "mine");
  EXPECT_EQ(workstation.read(name), "mine");
}

TEST_F(DosFiles, SearchesNestAndSurviveChangesAndAbandonedSearches) {
  for (const char* name : {R"(C:\A)", R"(C:\B)", R"(C:\C)", R"(C:\D)"})
    workstation.write(name, "x");
  workstation.power_on();
  const auto abandon = [&](int count) {
    use_search(1);
    while (count-- > 0) ASSERT_EQ(outcome({.ax = 0x4E00}, "*.*"), 0);
  };

  const machine::FindData& found = use_search(0);
  std::string names;
  for (int result = outcome({.ax = 0x4E00}, "*.*"); result == 0; result = outcome({.ax = 0x4F00})) {
    names += found.name.view();
    EXPECT_EQ(found.size, 1U);
    outcome({.ax = 0x5600}, found.name.view(), "Z" + names);
    outcome({.ax = 0x4100}, "B");
    abandon(200);
    use_search(0);
  }
  EXPECT_EQ(names, "ACD");
  EXPECT_EQ(outcome({.ax = 0x4F00}), error(18));

  // One that has been pushed out does not pass for a finished one.
  outcome({.ax = 0x4E00}, "*.*");
  abandon(300);
  use_search(0);
  EXPECT_EQ(outcome({.ax = 0x4F00}), error(6));
}

TEST_F(DosFiles, ReportsFreeSpace) {
  workstation.add_drive('D').size = 20480;
  workstation.write(R"(D:\HALF)", std::string(10240, 'x'));
  workstation.power_on();
  EXPECT_EQ(call({.ax = 0x3600, .dx = 4}), 1);
  EXPECT_EQ(r.bx * r.cx, 10240);
  EXPECT_EQ(r.dx * r.cx, 20480);
  EXPECT_EQ(write(call({.ax = 0x3C00}, "D:FULL"), std::string(10241, 'x')), 10240);

  call({.ax = 0x3600, .dx = 3});
  EXPECT_LT(u64{r.ax} * r.cx * r.dx, u64{1} << 31);
  EXPECT_LE(r.bx, r.dx);
  EXPECT_EQ(call({.ax = 0x3600, .dx = 27}), 0xFFFF);
}

TEST_F(DosFiles, AnEmptyDisketteDriveIsACriticalError) {
  workstation.add_drive('B', pc::DriveConfig::Kind::diskette);
  workstation.power_on();
  std::vector<u8> verdicts{2, 3, 1};  // from the back: retry, fail, abort
  const Hook handler(workstation, 0x24, [&](Registers& registers) {
    EXPECT_EQ(registers.al(), 0);
    EXPECT_EQ(registers.di, 2);
    registers.set_al(verdicts.back());
    verdicts.pop_back();
    return true;
  });
  EXPECT_EQ(call({.ax = 0x3D00}, "A:X"), error(21));
  EXPECT_EQ(workstation.run([&] { return call({.ax = 0x3D00}, "A:X"); }).exit_code, 255);
  EXPECT_TRUE(verdicts.empty());

  for (const auto& [drive, status] : {std::pair{0, 0x80}, {1, 0x02}}) {
    Registers sector{.ax = u16(drive), .cx = 1, .dx = 1};
    machine::interrupt(0x25, sector);
    EXPECT_EQ(sector.ah(), status);
  }
  EXPECT_EQ(call({.ax = 0x4408, .bx = 1}), 0);
  EXPECT_EQ(call({.ax = 0x4408, .bx = 3}), 1);
  EXPECT_EQ(call({.ax = 0x440E, .bx = 4}), error(15));
}

}  // namespace
}  // namespace test
