#include <gmock/gmock.h>

#include "machine/netbios.h"
#include "pc/exec/dos_calls.h"
#include "support/dos_programs.h"
#include "support/served.h"

namespace {

using namespace machine;
using namespace std::chrono_literals;
using test::from_hex;
using testing::HasSubstr;

constexpr int kCrashed = 0x02FF;
constexpr int kBrokenOff = 0x01FF;

class ExecTest : public testing::Test, protected test::Workstation {
 protected:
  ExecTest() {
    for (const std::string name : {"RECORD.COM", "RECORD.EXE", "RECORDC.COM", "EXITWITH.COM",
                                   "REPORT.COM", "SPAWN.COM", "HOOK.COM", "REDIRECT.COM"}) {
      write("C:\\TOOLS\\" + name, test::dos_program(name));
    }
    add_drive('D');
    environment[1] = R"(PATH=C:\NONE;C:\TOOLS)";
    power_on();
  }

  // AX of function 4Dh, or minus the error of function 4Bh.
  int exec(std::string_view name, std::string_view tail = "") {
    const u16 room = pc::dos::arena::largest_free();
    const folder::Result<u16> ending = pc::calls::execute(name, tail, environment);
    EXPECT_EQ(pc::dos::arena::largest_free(), room);
    return ending ? *ending : -int(ending.error());
  }
  int exec_bytes(std::string_view file) {
    write("C:\\X.COM", file);
    return exec("C:\\X.COM");
  }
  // The lines end with LF here, and with CR LF in the file.
  int batch(std::string_view lines, const std::string& arguments = "") {
    std::string text = "@ECHO OFF\r\n";
    for (const char c : lines) text += c == '\n' ? "\r\n" : std::string(1, c);
    write("C:\\T.BAT", text);
    return exec("C:\\COMMAND.COM", " /C C:\\T.BAT " + arguments);
  }
  std::string output() { return pc().console().written(); }
  std::string errors() { return pc().console().written(pc::Console::Stream::error); }
};

TEST_F(ExecTest, EachKindOfProgramGetsItsTailDirectoryAndEnvironment) {
  ASSERT_FALSE(failed(pc::calls::with_name(Function::change_directory, "\\TOOLS")));
  std::string expected;
  for (const char* name : {"RECORD.COM", "record.exe", "RECORDC.COM"}) {
    EXPECT_EQ(exec(name, " /Q two"), 0) << name;
    expected += "TAIL= /Q two\r\nDIR=C:\\TOOLS\r\nSKVRBASE=C:\\SKVR\r\n";
    EXPECT_EQ(read("C:\\RECORD.TXT"), expected) << name;
  }
  EXPECT_EQ(output(), "2 arguments\r\n");
}

TEST_F(ExecTest, ExitCodesAndReportsReachTheParent) {
  u16 reported = 0;
  const test::Hook hook(*this, vectors::kMultiplex, [&reported](Registers& r) {
    if (r.ax == 0xCFFF) reported = r.bx;
    return false;
  });
  EXPECT_EQ(exec("\\TOOLS\\REPORT.COM", " 65025"), 0);
  EXPECT_EQ(reported, 0xFE01);
  EXPECT_EQ(exec("\\TOOLS\\EXITWITH.COM", " 213"), 213);
  EXPECT_EQ(exec("\\TOOLS\\SPAWN.COM", " /C SPAWN /C EXITWITH 40"), 42);
}

TEST_F(ExecTest, InstructionsThatNeedOurHelp) {
  EXPECT_EQ(exec_bytes(from_hex("DB E3 DD 3E 00 02 C3")), 0);  // the coprocessor's; RET
  EXPECT_EQ(exec_bytes(from_hex("E4 60 B4 4C CD 21")), 0xFF);  // a port
  EXPECT_EQ(exec_bytes(from_hex("B0 7F FE C0 D0 F8 0F 90 C0 B4 4C CD 21")), 0);  // SAR clears OF
  // AL is shifted by CL: SHL by 33, plus CL; SAR by 9; SHR by 0, which keeps the carry for an ADC.
  EXPECT_EQ(exec_bytes(from_hex("B0 03 B1 21 D2 E0 00 C8 B4 4C CD 21")), 6 + 33);
  EXPECT_EQ(exec_bytes(from_hex("B0 80 B1 09 D2 F8 B4 4C CD 21")), 0xFF);
  EXPECT_EQ(exec_bytes(from_hex("B0 04 B1 00 F9 D2 E8 14 00 B4 4C CD 21")), 5);
}

TEST_F(ExecTest, ProgramsAndBatchFilesComeFromANetworkDrive) {
  test::Served server(*this);
  server.write("IMAGEA/DISK1/SETUP.EXE", test::dos_program("RECORD.EXE"));
  server.write("IMAGEA/DISK1/GO.BAT", "@ECHO OFF\r\nSETUP %1\r\nCOPY *.EXE D:\r\nECHO ok>>LOG\r\n");
  power_on();
  server.attach('X', "IMAGEA");
  EXPECT_EQ(batch("X:\nCD DISK1\nGO now"), 0) << errors();
  EXPECT_EQ(read("C:\\RECORD.TXT"), "TAIL= now\r\nDIR=X:\\DISK1\r\nSKVRBASE=C:\\SKVR\r\n");
  EXPECT_EQ(read("D:\\SETUP.EXE"), test::dos_program("RECORD.EXE"));
  EXPECT_EQ(server.read("IMAGEA/DISK1/LOG"), "ok\r\n");

  EXPECT_EQ(batch("CD \\\nIF EXIST DISK1\\NUL COPY DISK1\\LOG .\nCOPY NUL EMPTY"), 0) << errors();
  EXPECT_EQ(server.read("IMAGEA/LOG"), "ok\r\n");
  server.stop();
  EXPECT_EQ(batch("IF EXIST LOG COPY LOG D:"), 1);
}

TEST_F(ExecTest, CtrlCEndsAChildThatWaitsForAServer) {
  const test::Served server(*this);
  server.write("IMAGEA/FILE", "text");
  power_on();
  server.attach('X', "IMAGEA");
  // The request is never sent, so no reply comes.
  const test::Hook stall(*this, vectors::kNetbios, [this](Registers& r) {
    auto& ncb = at<netbios::Ncb>(r.es_bx());
    if (ncb.command != netbios::Command::send) return false;
    if (!pc().break_key_pressed()) pc().keyboard().press(pc::BreakKey::ctrl_c);
    ncb.return_code = netbios::Code::ok;
    return true;
  });
  EXPECT_EQ(batch("TYPE X:FILE"), kBrokenOff);
  EXPECT_EQ(exec("\\TOOLS\\EXITWITH.COM", " 7"), 7);
}

TEST_F(ExecTest, AProgramMayHookVectorsButNotKeepThem) {
  const FarPtr before = vector_slot(vectors::kDos);
  EXPECT_EQ(exec("\\TOOLS\\HOOK.COM"), 2);
  EXPECT_EQ(vector_slot(vectors::kDos), before);
}

TEST_F(ExecTest, AProgramMayServeADriveButNotKeepIt) {
  EXPECT_EQ(exec("\\TOOLS\\REDIRECT.COM"), 77);
  EXPECT_EQ(batch("MD D:\\LOCAL"), 0);
}

TEST_F(ExecTest, TheBootstrapInterruptRestartsTheMachine) {
  write("C:\\BOOT.COM", from_hex("CD 19 C3"));
  EXPECT_TRUE(run([this] { return exec("C:\\BOOT.COM"); }).restart);
}

TEST_F(ExecTest, ARedirectionCostsAProgramNoHandles) {
  // Duplicates handle 0 until that fails, and exits with the number of copies.
  write("C:\\COUNT.COM", from_hex("31 DB B1 FF FE C1 B4 45 CD 21 73 F8 88 C8 B4 4C CD 21"));
  EXPECT_EQ(batch("COUNT < NUL > OUT"), 15);
}

TEST_F(ExecTest, WhatCannotBeLoadedIsAnError) {
  const std::string exe = test::dos_program("RECORD.EXE");
  const auto patched = [&exe](std::size_t offset) {
    return std::string(exe).replace(offset, 2, "\xF0\xFF");
  };
  EXPECT_EQ(exec("C:\\NONE.COM"), -2);
  EXPECT_EQ(exec("C:\\NONE\\X.COM"), -3);
  EXPECT_EQ(exec_bytes(""), -11);
  EXPECT_EQ(exec_bytes("MZ"), -11);
  EXPECT_EQ(exec_bytes(std::string(0x10000, '\x90')), -11);
  EXPECT_EQ(exec_bytes(exe.substr(0, exe.size() - 1)), -11);
  EXPECT_EQ(exec_bytes(patched(6)), -11);   // number of relocations
  EXPECT_EQ(exec_bytes(patched(8)), -11);   // size of the header
  EXPECT_EQ(exec_bytes(patched(10)), -8);   // memory needed
  EXPECT_EQ(exec_bytes(patched(30)), -11);  // place of the relocation
}

TEST_F(ExecTest, ACrashIsReportedAndTheParentGoesOn) {
  // clang-format off
  const std::pair<const char*, std::string> kCases[] = {
      {"invalid instruction", from_hex("0F FF")},
      {"invalid instruction", std::string(400, '\xF0')},
      {"invalid instruction", from_hex("D4 00")},
      {"divided by zero",     from_hex("31 DB F7 F3")},
      {"overflowed",          from_hex("BA 00 80 31 C0 BB FF FF F7 FB")},
      {"halted",              from_hex("FA F4 C3")},
      {"halted",              from_hex("F4 EB FD")},
      {"halted",              from_hex("EB FE")},
      {"ran off",             from_hex("EA 00 00 00 C0")},
      {"resident",            from_hex("B8 00 31 CD 21")},
      // Fills all memory from the vector table on.
      {"not its own",         from_hex("31 DB 8E C3 31 FF B9 10 00 B0 AA F3 AA 43 EB F2")},
      // Reads standard input into DOS's data.
      {"not its own",         from_hex("B8 80 00 8E D8 B9 00 01 B4 3F CD 21 C3")},
      // Overwrites the header of its own block, and exits with 0.
      {"chain of memory",     from_hex("8C C8 48 8E D8 C6 06 00 00 58 B8 00 4C CD 21")},
  };
  // clang-format on
  for (const auto& [reason, code] : kCases) {
    const std::size_t reported = errors().size();
    EXPECT_EQ(exec_bytes(code), kCrashed) << reason;
    EXPECT_THAT(errors().substr(reported), HasSubstr(reason));
    ASSERT_EQ(exec("\\TOOLS\\EXITWITH.COM", " 7"), 7) << reason;
  }
}

TEST_F(ExecTest, CtrlCEndsTheChildAndItsBatchFileButNotTheParent) {
  const auto press = [this] { return pc().keyboard().press(pc::BreakKey::ctrl_c), false; };
  // It says that it has started, and then never calls DOS.
  write("C:\\SPIN.COM", from_hex("CD 60 40 EB FD"));
  const test::Hook started(*this, 0x60, [&](machine::Registers&) { return press(); });
  EXPECT_EQ(exec("C:\\SPIN.COM"), kBrokenOff);

  write("C:\\ASK.COM", from_hex("B4 08 CD 21 C3"));
  pc().keyboard().press(pc::BreakKey::ctrl_break, 1h);
  EXPECT_EQ(batch("ASK > OUT\nECHO after") & 0xFF, 255);
  int calls = 0;
  const test::Hook looping(*this, machine::vectors::kDos,
                           [&](machine::Registers&) { return ++calls == 200 && press(); });
  EXPECT_EQ(batch(":AGAIN\nGOTO AGAIN"), kBrokenOff);
  EXPECT_EQ(output(), "");
}

TEST_F(ExecTest, ABreakKeyArrivesWhenDosIsCalled) {
  const pc::Ending ending = run([this] {
    pc().keyboard().press(pc::BreakKey::ctrl_c);
    pc::calls::with_name(Function::make_directory, "LATE");
    return 0;
  });
  EXPECT_EQ(ending.exit_code, 1);
  EXPECT_TRUE(pc().break_key_pressed());
  EXPECT_FALSE(exists("C:\\LATE"));
}

TEST_F(ExecTest, CharacterFunctionsFollowTheStandardHandles) {
  // Reads a line of up to three characters, prints it and exits with the next character.
  write("C:\\LINE.COM",
        from_hex("BA 00 02 C6 06 00 02 04 B4 0A CD 21 BB 02 02 02 1E 01 02 C6 07 24 "
                 "BA 02 02 B4 09 CD 21 B4 08 CD 21 B4 4C CD 21"));
  pc().keyboard().type("ax\bbcd\r!");
  EXPECT_EQ(exec("C:\\LINE.COM"), '!');
  EXPECT_EQ(output(), "ax\b \bbc\rabc");

  write("C:\\IN", "no\r?");
  EXPECT_EQ(batch("LINE < IN > OUT"), '?');
  EXPECT_EQ(read("C:\\OUT"), "no");
}

TEST_F(ExecTest, BatchFilesSteer) {
  write("C:\\SUB.BAT", "@ECHO ON\r\n@ECHO sub %1\r\n@SET FROM=sub\r\n\x1AJUNK");
  write("C:\\LAST.BAT", "ECHO ON\r\nEXITWITH %1\r\n");
  EXPECT_EQ(batch(R"(REM a -> b
set Name=v a l
ECHO %1,%2,%3,%name%,%NONE%,100%%
ECHO.
IF "%1"=="one" IF NOT %2 == one ECHO equal
IF EXIST TOOLS\*.EXE IF EXIST TOOLS\NUL IF NOT EXIST NONE\NUL ECHO there
IF EXIST NONE ECHO no > B
EXITWITH 3
IF ERRORLEVEL 4 GOTO END
IF ERRORLEVEL 3 GOTO three
ECHO skipped
  :Three
CALL SUB %2
ECHO back from %FROM%
LAST 9
:END
ECHO not reached)",
                  " one two"),
            9);
  EXPECT_EQ(output(),
            "one,two,,v a l,,100%\r\n\r\nequal\r\nthere\r\nsub two\r\nback from sub\r\n"
            "C:\\>EXITWITH 9\r\n");
  EXPECT_EQ(errors(), "");
  EXPECT_FALSE(exists("C:\\B"));
}

TEST_F(ExecTest, OtherSpellingsMeanTheSame) {
  for (const std::string line : {"ECHO:yes", "IF ERRORLEVEL==2 ECHO yes", ">CON IF x==x ECHO yes",
                                 "if not errorlevel = 3 @echo yes", "%NONE% @ECHO yes",
                                 "CALL %NONE%\nECHO yes", "ECHO yes\nEXIT\nECHO no"}) {
    const std::size_t before = output().size();
    EXPECT_EQ(batch("EXITWITH 2\n" + line), 2) << line;
    EXPECT_EQ(output().substr(before), "yes\r\n") << line;
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(ExecTest, NothingIsAddedBehindTheEndOfAText) {
  write("C:\\A.TXT", "a\x1A");
  write("C:\\B.TXT", "b\x1A");
  EXPECT_EQ(batch("COPY *.TXT ALL\nCOPY /B A.TXT+B.TXT D:\nCOPY A.TXT+B.TXT\nECHO c>>B.TXT"), 0);
  EXPECT_EQ(read("C:\\ALL"), "ab");
  EXPECT_EQ(read("D:\\A.TXT"), "a\032b\032");
  EXPECT_EQ(read("C:\\A.TXT"), "ab");
  EXPECT_EQ(read("C:\\B.TXT"), "bc\r\n");
}

TEST_F(ExecTest, BatchFilesWorkOnFiles) {
  const std::string large(100000, '\x1A');
  write("C:\\SRC\\LARGE.BIN", large);
  const auto time = std::filesystem::last_write_time(host_path("C:\\SRC\\LARGE.BIN")) - 48h;
  std::filesystem::last_write_time(host_path("C:\\SRC\\LARGE.BIN"), time);
  EXPECT_EQ(batch(R"(ECHO one>SRC\A.TXT
ECHO two>> SRC\A.TXT
ECHO three>>SRC\B.TXT
MD D:\APP
MD D:\GONE
RD D:\GONE
D:
CD\APP
COPY C:\SRC\*.* > NUL
COPY /B A.TXT+B.TXT \BOTH
COPY B.TXT C:\
REN *.TXT *.OLD
DEL B.*
TYPE A.OLD
CD
SET SKVRBASE=changed
RECORD.EXE  x "a>b"
)"),
            0);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(output(), "one\r\ntwo\r\nD:\\APP\r\n");
  EXPECT_EQ(read("D:\\BOTH"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(read("C:\\B.TXT"), "three\r\n");
  EXPECT_TRUE(read("D:\\APP\\LARGE.BIN") == large);
  EXPECT_LT(abs(std::filesystem::last_write_time(host_path("D:\\APP\\LARGE.BIN")) - time), 3s);
  EXPECT_FALSE(exists("D:\\APP\\B.OLD") || exists("D:\\APP\\A.TXT") || exists("D:\\GONE"));
  EXPECT_EQ(read("C:\\RECORD.TXT"), "TAIL=  x \"a>b\"\r\nDIR=D:\\APP\r\nSKVRBASE=changed\r\n");
  EXPECT_EQ(pc().master_environment(), environment);
}

TEST_F(ExecTest, ABatchFileWithAFailedCommandDoesNotEndWithZero) {
  config.drives['D'].size = 4096;
  power_on();
  write("C:\\KEEP", "kept");
  write("C:\\LARGE", std::string(100000, 'x'));
  write("C:\\BAD.COM", from_hex("0F FF"));
  write("C:\\EMPTY.EXE", "");
  for (const std::string line : {"NONSENSE",
                                 "BAD",
                                 "EMPTY",
                                 "KEEP",
                                 "CALL NONE",
                                 "CALL T",
                                 "GOTO NOWHERE",
                                 "IF x",
                                 "Q:",
                                 "CD NONE",
                                 "MD TOOLS",
                                 "RD TOOLS",
                                 "DEL NONE",
                                 "DEL /P KEEP",
                                 "TYPE NONE",
                                 "REN LARGE KEEP",
                                 "COPY NONE KEEP",
                                 "COPY KEEP \\",
                                 "COPY LARGE D:",
                                 "COPY KEEP A:",
                                 "ECHO > NONE\\X",
                                 "ECHO >",
                                 "ECHO y | EXITWITH 0",
                                 "SET x",
                                 "TYPE LARGE > D:FULL"}) {
    const std::size_t reported = errors().size();
    EXPECT_EQ(batch(line + "\nEXITWITH 0"), 1) << line;
    EXPECT_GT(errors().size(), reported) << line;
  }
  EXPECT_EQ(batch("EXITWITH " + std::string(130, '0')), 1);
  EXPECT_EQ(read("C:\\KEEP"), "kept");
  EXPECT_FALSE(exists("D:\\LARGE"));
}

}  // namespace
