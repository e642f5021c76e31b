/*
 * Tests how the agent's configuration is put together from the program's own path, the loader's
 * line in AUTOEXEC and the settings file. Most tests write those files on a simulated workstation
 * and call acquire, which runs QXLCRPG6. They then compare the record it hands out and the
 * messages the station has collected. The tables build a new station for each row, so that neither
 * a record nor a message is carried over from the row before.
 */
#include <gmock/gmock.h>

#include "platform/config/settings_file.h"
#include "platform/report/report.h"
#include "support/agent_workstation.h"

namespace platform {
namespace {

using test::AgentWorkstation;
using testing::ElementsAre;
using testing::HasSubstr;

// Only the full path goes in. The configuration comes back as a pointer, and the tests follow it
// after the block has been returned, so the record must live outside the block.
PathBlock acquire(AgentWorkstation& station) {
  station.start();
  PathBlock block;
  block.full_path = station.program;
  QXLCRPG6(block);
  return block;
}

TEST(Configuration, ComesFromTheProgramsPlaceTheLoadersLineAndTheFile) {
  AgentWorkstation station;
  // The two loader lines add up: the later one replaces server and adapter, while WS01 stays from
  // the first. The line after rem must not count, and neither letter case nor a directory before
  // the name matters.
  station.write(station.kAutoexec,
                "QXLCMLDR.COM /S=FIRST /R=WS01 /A=0 /T=1234567,89 /U=me\r\n"
                "rem QXLCMLDR.COM /S=NOT\r\n"
                "c:\\skvr\\bin\\qxlcmldr.com /s=longserver /a=1");
  station.write(station.kSettings,
                "// Settings\r\n \t\r\n"
                "attachtimeout=+30 // seconds\r\n"
                "\tErrorLogFile = c:\\errors.log \r\n"
                "MessageLogFile=C:\\SKVR\\BIN\\M.LOG");
  PathBlock block = acquire(station);
  ASSERT_EQ(block.result, Triple(kOk));
  const CUST_TBL& record = *block.configuration;
  // "longserver" is put in capitals and cut to eight characters.
  EXPECT_EQ(record.server_name, "LONGSERV");
  EXPECT_EQ(record.requester_name, "WS01");
  EXPECT_EQ(record.adapter, 1);
  EXPECT_EQ(record.attach_timeout, 30);
  EXPECT_EQ(record.error_log, R"(C:\ERRORS.LOG)");
  EXPECT_EQ(record.message_log, R"(C:\SKVR\BIN\M.LOG)");
  EXPECT_EQ(record.program_directory, R"(C:\SKVR\BIN)");
  // The checkpoint file belongs to the base directory, one level above the program's BIN.
  EXPECT_EQ(record.checkpoint_path, R"(C:\SKVR\QORSKVR2.CCK)");
  EXPECT_EQ(record.trial_name, "SKVR.TRL");
  EXPECT_EQ(record.mode, 2);
  EXPECT_EQ(GetBaseDirName(), R"(C:\SKVR)");

  station.write(station.kAutoexec, "");  // it is not read again
  block.full_path = R"(C:\OTHER\INSAGENT.EXE)";
  QXLCRPG6(block);
  EXPECT_EQ(block.result.pair, kFailed);
  // The second call fails because of its path, but the record from the first is still handed out.
  EXPECT_EQ(block.configuration->server_name, "LONGSERV");
}

TEST(Configuration, EachErrorOfTheLoadersLineHasItsMessage) {
  // The rows fall into groups: 48 for no usable loader line, which includes the server REMOTE; 49
  // for a missing file or a malformed line; 50 for a required value that is absent or empty; 42
  // for an adapter other than 0 or 1.
  const struct {
    const char* autoexec;
    u16 message;
  } cases[] = {
      {"ECHO nothing", 48},
      {"QXLCMLDR.COM /S=REMOTE /R=WS01 /A=0", 48},
      {nullptr, 49},
      {"QXLCMLDR.COM /S =A /R=B /A=0", 49},
      {"QXLCMLDR.COM /S= A /R=B /A=0", 49},
      {"QXLCMLDR.COM /S=A /R=B /A=0 /X=1", 49},
      {"QXLCMLDR.COM /S=A /R=B /A=0 /T=5", 49},
      {"QXLCMLDR.COM /S=A /R=B /A=0 /", 49},
      {"QXLCMLDR.COM /R=B /A=0", 50},
      {"QXLCMLDR.COM /S=A /A=0", 50},
      {"QXLCMLDR.COM /S=A /R=B", 50},
      {"QXLCMLDR.COM /S=A /R=B /A=\r\n", 50},
      {"QXLCMLDR.COM /S=A /R=B /A=2", 42},
      {"QXLCMLDR.COM /S=A /R=B /A=X", 42},
  };
  for (const auto& row : cases) {
    // The row's index. It works only because `row` is a reference into `cases`; a copy would have
    // another address.
    SCOPED_TRACE(&row - cases);
    AgentWorkstation station;
    test::fs::remove(station.host_path(station.kAutoexec));
    if (row.autoexec != nullptr) station.write(station.kAutoexec, row.autoexec);
    EXPECT_EQ(acquire(station).result, Triple(kBadParameter));
    EXPECT_THAT(station.messages(), ElementsAre(Message{row.message}));
  }
}

TEST(Configuration, EachErrorOfTheFileHasItsMessageAndKeepsWhatCameBefore) {
  // This directory is created for each row, so the log file in it is refused for the length of its
  // path and not because the directory is missing.
  const std::string deep =
      R"(C:\AAAAAAAA\BBBBBBBB\CCCCCCCC\DDDDDDDD\EEEEEEEE\FFFFFFFF\GGGGGGGG\HHH)";
  // Most inserts are the number of the faulty line, 2, as a good line always goes before it. The
  // long comment gives 3, because its tail is taken as a line of its own. 4294967297 would become
  // 1 if it were cut to 32 bits, so the range must be checked before that.
  const struct {
    std::string line;
    u16 message;
    const char* insert;
  } cases[] = {
      {"AttachTimeout 30", 1677, " 2 "},
      {"Attach Timeout = 30", 1677, " 2 "},
      {"AttachTimeout = 30, 40", 1677, " 2 "},
      {"Colour = 3, 4", 1678, " 2 "},
      {"AttachTimeout = 30s", 1679, " 2 "},
      {"AttachTimeout =", 1679, " 2 "},
      {"AttachTimeout = -2", 1680, " 2 "},
      {"AttachTimeout = 2000000001", 1680, " 2 "},
      {"AttachTimeout = 4294967297", 1680, " 2 "},
      {"//" + std::string(257, '-') + "stray", 1677, " 3 "},
      {R"(MessageLogFile = C:\SKVR\MESSAGE.DAT)", 1681, "AttachTimeout"},
      {R"(MessageLogFile = C:\)" + std::string(77, 'X'), 12, " 2 "},
      {R"(MessageLogFile = C:\SKVR)", 1682, "MessageLogFile"},
      {R"(MessageLogFile = C:\SKVR\)", 1682, "MessageLogFile"},
      {R"(MessageLogFile = C:\NONE\M.LOG)", 1682, "MessageLogFile"},
      {R"(MessageLogFile = C:\MUCHTOOLONG.LOG)", 1682, "MessageLogFile"},
      {R"(MessageLogFile = C:\M*.LOG)", 1682, "MessageLogFile"},
      {R"(MessageLogFile = Q:\M.LOG)", 1682, "MessageLogFile"},
      {"MessageLogFile = M.LOG", 1682, "MessageLogFile"},
      {"MessageLogFile = " + deep + R"(\M)", 1682, "MessageLogFile"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    AgentWorkstation station;
    test::fs::create_directories(station.host_path(deep));
    station.write(station.kSettings, "ErrorLogFile = C:\\E.LOG\r\n" + row.line + "\r\n");
    const PathBlock block = acquire(station);
    // Unlike an error in the loader's line, one in this file does not fail the call: what was read
    // before it is kept, and -1 shows that the timeout was not set.
    EXPECT_EQ(block.result, Triple(kOk));
    EXPECT_EQ(block.configuration->error_log, R"(C:\E.LOG)");
    EXPECT_EQ(block.configuration->attach_timeout, -1);
    EXPECT_THAT(station.messages(), ElementsAre(Message{row.message}));
    EXPECT_THAT(station.message_texts(), ElementsAre(HasSubstr(row.insert)));
  }
}

TEST(Configuration, AKeyWithTwoValuesNeedsBoth) {
  // A table of its own, with a key that takes a path and then a number from 0 to 9.
  constexpr SettingKey kKeys[] = {{"Log",
                                   {"%file", &CUST_TBL::message_log},
                                   {{"%rtld", nullptr, &CUST_TBL::attach_timeout, 0, 9}}}};
  AgentWorkstation station;
  station.start();
  CUST_TBL record;
  const auto complaint_about = [&](const char* line) {
    station.write(station.kSettings, line);
    // read_settings returns no error on success; the fallback turns that into an empty Message,
    // which the first check expects.
    return read_settings(station.kSettings, record, kKeys).value_or(ConfigError{}).message;
  };
  EXPECT_EQ(complaint_about(R"(log = c:\a , 7)"), Message{});
  EXPECT_EQ(record.message_log, R"(C:\A)");
  EXPECT_EQ(record.attach_timeout, 7);
  // A missing second value is read as an empty number, while a third one is an error of syntax.
  EXPECT_EQ(complaint_about(R"(log = c:\a)"), Message::config_not_a_number);
  EXPECT_EQ(complaint_about(R"(log = c:\a, 7, 8)"), Message::config_syntax_error);
}

TEST(Configuration, AnErrorOfTheFileIsToldOnceButATooLongPathEveryTime) {
  AgentWorkstation station;
  test::fs::remove(station.host_path(station.kSettings));
  acquire(station);
  acquire(station);
  // There is one A for each of the two runs, yet 1676 appears once in the list below. The path
  // that is too long is reported although an error of this file was told before.
  EXPECT_EQ(station.read(R"(C:\SKVR\BIN\QXLCOUNT)"), "AA");
  station.write(station.kSettings, "ErrorLogFile = " + std::string(80, 'X'));
  acquire(station);
  EXPECT_THAT(station.messages(), ElementsAre(Message{1676}, Message{12}));
}

TEST(Configuration, AReportThatHasToAcquireItFailsWithIt) {
  AgentWorkstation station;
  station.write(station.kAutoexec, "");
  // Started without acquire, so post finds no configuration and has to get it itself.
  station.start();
  set_component("QXLCCPMC");
  EXPECT_EQ(post(Message::unexpected_error), kUnmappedError);
  EXPECT_THAT(station.messages(), ElementsAre(Message::no_loader_line));
  ASSERT_EQ(station.errors().size(), 1U);
  // Eight characters name the component that reported, and eight more the routine that failed.
  EXPECT_EQ(station.errors()[0].data, "QXLCCPMCQXLCRPG6");
}

}  // namespace
}  // namespace platform
