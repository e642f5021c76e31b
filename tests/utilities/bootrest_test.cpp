#include "utilities/bootrest/bootrest.h"

#include "platform/runtime/directory.h"
#include "support/program_test.h"

namespace {

using machine::Error;
using machine::Function;

const std::string kAutoexec = R"(C:\AUTOEXEC.BAT)";
const std::string kTemporary = R"(C:\AUTOEXEC.TMP)";
const std::string kConfig = R"(C:\CONFIG.SYS)";
const std::string kSavedAutoexec = R"(D:\SKVR\BIN\AUTOEXEC.USR)";
const std::string kSavedConfig = R"(D:\SKVR\BIN\CONFIG.USR)";

const std::string kAddedLines =
    "rem c:\\old\\qxlcmldr.com\r\nd:\\skvr\\bin\\qxlcmldr.com /S=X\r\nRem Last_Line\r\n";
const std::string kOwnLines = "Path C:\\Dos\r\nmenu\r\n";
const std::string kAborted = "\r\nThe system is aborted.\r\n ";

class BootRestorer : public test::ProgramTest {
 protected:
  BootRestorer() {
    ws.write(kAutoexec, kAddedLines + kOwnLines);
    ws.write(kConfig, "the agent's");
  }
  int run() { return ws.run(utilities::bootrest).exit_code; }
  std::string output() { return ws.pc().console().written(); }
};

TEST_F(BootRestorer, PutsTheSavedCopiesBackWithTheirTimes) {
  constexpr machine::FileTime kSaved{.date = 0x1A65, .time = 0x6B2D};
  ws.write(kSavedConfig, "FILES=30");
  ws.write(kSavedAutoexec, "saved");
  platform::DosSetPathInfo(kSavedConfig, {.written = kSaved, .attributes = 0x01});

  EXPECT_EQ(run(), 0);
  EXPECT_EQ(ws.read(kConfig) + ws.read(kAutoexec), "FILES=30saved");
  EXPECT_EQ(platform::FindStat(kConfig)->time, kSaved);
  EXPECT_FALSE(ws.exists(kSavedConfig) || ws.exists(kSavedAutoexec));
  EXPECT_EQ(output(), "");
}

TEST_F(BootRestorer, WithoutASavedCopyDropsTheLinesUpToTheMarker) {
  const std::string unmarked = "C:\\QXLCMLDR.COM\r\n" + kOwnLines;
  const std::string no_loader = "REM C:\\QXLCMLDR.COM\r\nREM LAST_LINE\r\n";
  for (const auto& [before, code, after] : {std::tuple{kAddedLines + kOwnLines, 0, kOwnLines},
                                            {unmarked, 0, unmarked},
                                            {no_loader, 1, no_loader}}) {
    ws.write(kAutoexec, before);
    EXPECT_EQ(run(), code);
    EXPECT_EQ(ws.read(kAutoexec), after);
    EXPECT_FALSE(ws.exists(kTemporary));
  }
  EXPECT_EQ(output(), "");
}

TEST_F(BootRestorer, KeepsTheSavedConfigurationWhenItCannotBeCopied) {
  ws.write(kSavedConfig, "FILES=30");
  platform::DosSetFileMode(kConfig, machine::attribute::kReadOnly);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(ws.exists(kSavedConfig));
  EXPECT_EQ(output(), "An unexpected DOS error 5 occurred copying file " + kSavedConfig + " into " +
                          kConfig + "\r\n" + kAborted);
}

TEST_F(BootRestorer, NamesTheStatementThatAFullDiskRefused) {
  ws.config.boot_drive = 'E';
  ws.write(R"(E:\AUTOEXEC.BAT)", kAddedLines + kOwnLines);
  ws.write(R"(E:\FILLER)", std::string(kSmallDrive - (kAddedLines + kOwnLines).size(), 'x'));
  start();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(ws.read(R"(E:\AUTOEXEC.BAT)"), kAddedLines + kOwnLines);
  EXPECT_EQ(output(),
            "\r\nAn unexpected DOS error 112 occurred writing a statement into file "
            "E:\\AUTOEXEC.TMP.\r\nThe statement is the follow:\r\n Path C:\\Dos\r\n\r\n" +
                kAborted);
}

TEST_F(BootRestorer, SaysWhenThereIsNoAutoexec) {
  platform::remove_file(kAutoexec);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(output(), "An unexpected DOS error 2 occurred opening file " + kAutoexec + "\r\n");
}

TEST_F(BootRestorer, NoFailedCallLosesAFileOrPassesForSuccess) {
  std::string own;
  while (own.size() < 5000) own += std::string(100, 'x') + "\r\n";
  for (const Function function : {Function::open, Function::create, Function::read, Function::write,
                                  Function::close, Function::file_time, Function::remove}) {
    bool struck = true;
    for (int victim = 0; struck; ++victim) {
      SCOPED_TRACE(testing::Message() << "function " << int(function) << ", call " << victim);
      start();
      ws.write(kAutoexec, kAddedLines + own);
      ws.write(kConfig, "the agent's");
      ws.write(kSavedConfig, "FILES=30");
      platform::remove_file(kTemporary);
      int calls = 0;
      const test::Hook fault(ws, machine::vectors::kDos, [&](machine::Registers& r) {
        return r.ah() == u8(function) && calls++ == victim && refuse(r, Error::general_failure);
      });
      const bool succeeded = run() == 0;
      struck = calls > victim;

      EXPECT_TRUE(ws.read(kConfig) == "FILES=30" || (!succeeded && ws.exists(kSavedConfig)));
      const bool recoverable =
          ws.read(kAutoexec) == kAddedLines + own || ws.read(kTemporary) == own;
      EXPECT_TRUE(ws.read(kAutoexec) == own || (!succeeded && recoverable));
      EXPECT_TRUE(struck || succeeded);
    }
  }
}

}  // namespace
