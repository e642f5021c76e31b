/*
 * Posts messages and error records on a simulated workstation and compares the resulting logs,
 * local and on drive Z:, with the expected bytes. The fixture writes a small message file, starts
 * the station and sets the component name that the error records then carry. Hooks on the DOS and
 * keyboard vectors stand in for the clock, the free space, the writes and the key polling; a hook
 * that returns false lets the call go on to the normal handler. The last test replaces the plain
 * second drive with a share on a server.
 */
#include "platform/report/report.h"

#include <gmock/gmock.h>

#include "platform/calls/drives.h"
#include "support/agent_workstation.h"
#include "support/served.h"

namespace platform {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;
using Type = ReportBlock::Type;

constexpr std::string_view kRemoteMessages = R"(Z:\LOG\MESSAGE.DAT)";
constexpr std::string_view kRemoteErrors = R"(Z:\LOG\ERROR.DAT)";
// Matches stopped_clock below: hour 13, minute 5, second 7 become 01:05:07 (PM), and month 4, day
// 3 become 04-03.
const std::string kHeader = "** Skelvorantis logged at 01:05:07 (PM) 04-03-1995 **\r\n";
// The 79 bytes are the text of message 45 in the message file written below. With country 81 the
// tests expect 0x06 in their place.
const std::string kSeparator = "\r" + std::string(79, '\xCD') + "\r\n";

// Answers the two DOS clock calls in their register layout: year in CX, month and day in DH and
// DL, hour and minute in CH and CL, seconds and hundredths in DH and DL. Other functions return
// false, so file access still works while the clock stands still.
bool stopped_clock(machine::Registers& r) {
  using machine::word;
  switch (machine::Function{r.ah()}) {
    case machine::Function::date: r.cx = 1995, r.dx = word(4, 3); return true;
    case machine::Function::time: r.cx = word(13, 5), r.dx = word(7, 0); return true;
    default: return false;
  }
}

class Reports : public testing::Test {
 protected:
  // The drive and the message file are in place before the station starts. Z: is a plain drive
  // here, so the remote logs can be read back like local files.
  Reports() {
    station.add_drive('Z');
    write_messages("");
    start();
  }

  // Tests that change the country call this a second time, because the constructor has already
  // started the station with the earlier setting.
  void start() {
    station.start();
    station.configuration().reqreply_drive = "Z:";
    // Set in small letters, but the error records show QXLACPI2.
    set_component("qxlacpi2");
  }

  // Leaves all else to the texts that the program holds.
  void write_messages(const std::string& more) {
    // Numbers stay in ascending order, so text passed in more must fit between 45 and 100. A line
    // without a QXL prefix continues the message above it, as in message 100.
    station.write(station.kMessageFile,
                  "QXL0038W: Started again.\r\nQXL0045I:" + std::string(79, '\xCD') + "\r\n" +
                      more +
                      "QXL0100E: File %1 of\r\n%2.%3\r\nQXL0101E:(E) 100% plain\r\n$$$$$$$$\r\n");
  }

  // The block is both request and answer: QXLCRPH0 fills in result and reply, so the caller gets
  // the block back whole. The size matters to fetch requests, and the other types leave it at 0.
  ReportBlock send(Type type, u16 message, u16 reply_size = 0) {
    ReportBlock request{.type = type, .message = Message{message}, .reply_size = reply_size};
    QXLCRPH0(request);
    return request;
  }

  test::AgentWorkstation station;
};

TEST_F(Reports, AMessageRecordIsTheSameInBothLogsAndTakesNoEarlierInserts) {
  const test::Hook clock(station, machine::vectors::kDos, stopped_clock);
  // The word insert stops at the first blank, so "A.TXT B" gives A.TXT, and the hex insert is four
  // digits wide, so 1 gives 0001.
  EXPECT_EQ(post(Message{100}, Insert::word("A.TXT B"), Insert::number(7), Insert::hex(1)), kOk);
  // Tabs end the inserts in this form, so two are given. The third place stays as %3 instead of
  // showing the 0001 of the call before.
  EXPECT_EQ(LogMessage(Message{100}, "C\tD\t"), kOk);
  const std::string expected = kHeader + "QXL0100: File A.TXT of\r\n7.0001\r\n" + kSeparator +
                               kHeader + "QXL0100: File C of\r\nD.%3\r\n" + kSeparator;
  // Both logs are left read-only after a record, although a second record has been added to them
  // by then.
  for (const std::string_view path : {station.kMessageLog, kRemoteMessages}) {
    EXPECT_EQ(station.read(path), expected);
    u16 attributes = 0;
    DosQFileMode(path, attributes);
    EXPECT_EQ(attributes, machine::attribute::kReadOnly);
  }
}

TEST_F(Reports, AnErrorRecordIsTheSameInBothLogs) {
  const test::Hook clock(station, machine::vectors::kDos, stopped_clock);
  // The dump holds name 8, code 4, module 8, action 16, values 6, text 3 and dump 3 bytes: 48 in
  // all, or three full rows of 16. A full last row is followed by a row of blanks. The values lie
  // low byte first, so 16 is 10 00, and 0xFFFF is printed as -1. In the text column 7E is still
  // shown, while 7F and FF become dots.
  post_error({.module = "DosCalls",
              .action = "WRITE ON FILE",
              .values = {{16, 4}, 0xFFFF},
              .text = "A\x7F",
              .text_width = 3,
              .dump = machine::as_bytes("\n~\xFF")});
  set_component("OTHER");
  // An empty piece ends the list, so the value 2 does not reach the dump.
  post_error(RecordCode::block, {Piece::value(1), {}, Piece::value(2)});
  const std::string expected =
      kHeader +
      "Detect error in Skelvorantis CM component.\r\n"
      "The error was generated in module QXLACPI2.\r\n"
      "Return codes were: Primary=16, Secondary=04, Auxiliary=-1.\r\n"
      "Additional Data :\r\n"
      "51 58 4c 41 43 50 49 32 30 30 30 31 44 6f 73 43    QXLACPI20001DosC\r\n"
      "61 6c 6c 73 57 52 49 54 45 20 4f 4e 20 46 49 4c    allsWRITE ON FIL\r\n"
      "45 20 20 20 10 00 04 00 ff ff 41 7f 20 0a 7e ff    E   ......A. .~.\r\n"
      "                                                   \r\n" +
      kSeparator + kHeader +
      "Detect error in Skelvorantis DS component.\r\n"
      "The error was generated in module OTHER   .\r\n"
      "Additional Data :\r\n"
      "4f 54 48 45 52 20 20 20 30 30 30 34 01 00          OTHER   0004..\r\n" +
      kSeparator;
  EXPECT_EQ(station.read(station.kErrorLog), expected);
  EXPECT_EQ(station.read(kRemoteErrors), expected);
}

TEST_F(Reports, ADumpShowsDoubleByteCharactersButNothingThatEndsALine) {
  station.config.country = 81;
  start();
  // Name and code fill 12 bytes, so four data bytes end the first row. Lead byte 88 takes 01 along
  // and both are shown, but 88 before a line feed becomes two dots, because a raw line feed would
  // break the row. A0 stands alone on the next row as a dot.
  const Piece data = machine::as_bytes("\x88\x01\x88\n\xA0");
  post_error(RecordCode::block, {data});
  EXPECT_THAT(
      station.read(station.kErrorLog),
      testing::HasSubstr("0004\x88\x01..\r\na0" + std::string(49, ' ') + ".\r\n\r\x06\x06"));

  station.clear_logs();
  // 12 bytes and ABC make 15, so lead byte 88 is the last of its row and its second byte 40 falls
  // on the next. A pair that is split like this is shown as a dot.
  post_error(RecordCode::block, {machine::as_bytes("ABC\x88@")});
  EXPECT_THAT(station.read(station.kErrorLog), testing::HasSubstr("0004ABC.\r\n40 "));
}

TEST_F(Reports, RecordsKeepTheirWidthsAndTheirLimit) {
  // The component comes from the file name, without directory and extension and in capitals. The
  // module is cut to 8 characters, the action is filled with zeros to 16 and the text to 260.
  LogError(R"(src\qxlcccas.c)", "MoveTrialProduct", "malloc", "text", {{20, 0}, 8});
  const Piece word = Piece::value(9);
  // After 300 bytes of a there is room for 188 of the 400 b, as the data end at 488. The values
  // behind them no longer fit, yet the last piece, 12, still arrives as the primary code.
  post_error(RecordCode::extended, {Piece::field("", 300, 'a'), Piece::field("", 400, 'b'), word,
                                    word, Piece::value(12)});

  const auto errors = station.errors();
  ASSERT_THAT(errors, SizeIs(2));
  EXPECT_EQ(errors[0].component, "QXLCCCAS");
  EXPECT_EQ(errors[0].data, "MoveTriamalloc" + std::string(10, '\0') +
                                test::from_hex("14 00 00 00 08 00") + "text" +
                                std::string(256, '\0'));
  EXPECT_EQ(errors[1].codes, Triple({12, 0}));
  EXPECT_EQ(errors[1].data, std::string(300, 'a') + std::string(188, 'b'));
}

TEST_F(Reports, AFormatFromTheMessageFileFillsOnlyWhatItIsGiven) {
  const test::Hook clock(station, machine::vectors::kDos, stopped_clock);
  // A format takes the next argument only if the kind fits. The opening %d and the third %s stay
  // as text because a string and the number 8 are next in line; 8 then goes to %u, 20 to %3u and 5
  // to %02d. Later formats find no argument left and stay too.
  write_messages("QXL0046I:%n%d %s|%9s|%s %u%% %3u %02d %s %99999999999d %\r\n");
  post_error({.values = {{8, 20}, 5}});
  EXPECT_THAT(
      station.read(station.kErrorLog),
      StartsWith(kHeader + "%n%d Skelvorantis CM| QXLACPI2|%s 8%  20 05 %s %99999999999d %\r\n"));
}

TEST_F(Reports, ALogOnANearlyFullDriveStartsAfresh) {
  const test::Hook clock(station, machine::vectors::kDos, stopped_clock);
  u16 free_bytes = 10241;
  // One sector per unit and one byte per sector make BX the free space in bytes. Drive number 3 is
  // C:, so Z: keeps its own figures.
  const test::Hook disk(station, machine::vectors::kDos, [&](machine::Registers& r) {
    if (r.ah() != u8(machine::Function::free_space) || machine::low(r.dx) != 3) return false;
    r.ax = 1, r.cx = 1, r.bx = free_bytes, r.dx = 0xFFFF;
    return true;
  });
  post(Message{100});
  post(Message{100});
  EXPECT_THAT(station.messages(), SizeIs(2));

  // One byte less than before tips the balance: at 10241 the records were added, at 10240 the
  // local log is emptied and opens with message 38 between lines of #. The remote log goes on and
  // holds all three messages.
  free_bytes = 10240;
  EXPECT_EQ(post(Message{101}), kOk);
  const std::string line = std::string(80, '#') + "\r\n";
  EXPECT_EQ(station.read(station.kMessageLog),
            line + line + kHeader + "QXL0038: Started again.\r\n" + line + line + kHeader +
                "QXL0101:(E) 100% plain\r\n" + kSeparator);
  EXPECT_THAT(test::logged_messages(station.read(kRemoteMessages)), SizeIs(3));

  // With no log left to empty, the same 10240 free bytes make the local log fail, and no file is
  // created.
  station.clear_logs();
  station.pc().keyboard().type(pc::keys::kEnter);  // the notice cannot count down on this clock
  EXPECT_EQ(send(Type::log, 100).result, Triple(kLocalLogFailed, 7));
  EXPECT_FALSE(station.exists(station.kMessageLog));
}

// The middle code tells which log failed: 14 the local, 13 the remote, 15 both. When both fail,
// the third code is the local error 3, not the 21 of drive A:, and a second notice follows the
// first.
TEST_F(Reports, ALogThatFailsIsShownAndRecorded) {
  const struct {
    const char *local, *drive;
    Triple result;
    std::vector<std::string> notices;
  } cases[] = {
      {R"(C:\NONE\M)", "Z:", {{16, 14}, 3}, {"locally."}},
      {R"(C:\M)", "A:", {{16, 13}, 21}, {"remotely."}},
      {R"(C:\NONE\M)", "A:", {{16, 15}, 3}, {"locally.", "locally and remotely."}},
  };
  for (const auto& row : cases) {
    station.clear_logs();
    station.configuration().message_log = row.local;
    station.configuration().reqreply_drive = row.drive;
    std::vector<std::string> notices;
    // Function 1 asks whether a key is waiting, so it is called while a notice is on the screen.
    // The hook reads the notice, then types Enter to dismiss it; without the key the notice would
    // stay up.
    const test::Hook keys(station, machine::vectors::kKeyboard, [&](machine::Registers& r) {
      if (r.ah() != 1) return false;
      const std::string line = station.pc().screen().row(2);
      EXPECT_EQ(line.substr(3, 14), "Unable to log ");
      // The length takes in the full stop: with the stop in column 24, 24 - 16 = 8 characters from
      // column 17 give "locally.".
      notices.push_back(line.substr(17, line.find('.') - 16));
      station.pc().keyboard().type(pc::keys::kEnter);
      return false;
    });
    EXPECT_EQ(send(Type::log, 100).result, row.result);
    EXPECT_EQ(notices, row.notices);
    ASSERT_THAT(station.errors(), SizeIs(row.notices.size()));
    EXPECT_EQ(station.errors().back().codes, row.result);
    EXPECT_EQ(station.errors().back().data, "StoreIt");
  }
}

TEST_F(Reports, ARecordThatTheDiskTakesOnlyInPartIsAFailure) {
  // DOS reports a full disk by a short count, not by an error, so the hook claims success with one
  // byte written.
  const test::Hook disk(station, machine::vectors::kDos, [](machine::Registers& r) {
    if (r.ah() != u8(machine::Function::write)) return false;
    r.ax = 1;
    return true;
  });
  EXPECT_EQ(send(Type::log, 100).result, Triple(kBothLogsFailed, Error::disk_full));
}

TEST_F(Reports, TextsAreFetchedAndPrinted) {
  // The size includes the closing zero: 10 bytes hold the 9 characters of "QXL0101E:", and 24 hold
  // the whole text of 23.
  EXPECT_EQ(send(Type::fetch, 101, 10).reply, "QXL0101E:");
  EXPECT_EQ(send(Type::fetch, 101, 24).reply, "QXL0101E:(E) 100% plain");
  send(Type::standard_output, 101);
  send(Type::standard_error, 38);
  // On the console the severity letter and the leading "(E) " are dropped, whereas a log record
  // keeps "(E)".
  EXPECT_EQ(station.pc().console().written(), "QXL0101:100% plain\r\n");
  EXPECT_EQ(station.pc().console().written(pc::Console::Stream::error),
            "QXL0038: Started again.\r\n");
  EXPECT_THAT(station.messages(), IsEmpty());
}

TEST_F(Reports, ARequestThatCannotBeCarriedOutIsRecorded) {
  EXPECT_EQ(send(Type{'G'}, 100).result, Triple(kBadParameter));
  EXPECT_EQ(post(Message{100}, Insert{Insert::Type{11}, "x"}), kBadParameter);
  // The message file has no entry 999, so DosGetMessage fails with 317, which goes into the record
  // as the second code.
  EXPECT_EQ(post(Message{999}), kUnmappedError);
  // This comes last because the block stays installed, and a later post would be refused for its
  // name as well.
  ReportBlock wrong{.header{"QXLCS0FB", 392}};
  SetReportBlock(wrong);
  EXPECT_EQ(post(Message{100}), kWrongBlock);

  const auto errors = station.errors();
  ASSERT_THAT(errors, SizeIs(3));
  EXPECT_EQ(errors[0].component, "QXLCRPH0");
  EXPECT_EQ(errors[0].data, "QXLACPI2Convert_MsgVar");
  EXPECT_EQ(errors[1].data, "QXLACPI2DosGetMessage");
  EXPECT_EQ(errors[1].codes, Triple(kUnmappedError, 317));
  EXPECT_EQ(errors[2].data, "InvalidBlockIdentificationName");
  EXPECT_THAT(station.messages(), IsEmpty());
}

TEST_F(Reports, ADoubleByteCountryGetsItsOwnSeparatorAndWholeCharacters) {
  station.config.country = 81;
  start();
  // The second byte 5C is a backslash by itself, but after lead byte 83 it belongs to the
  // character and is shown with it. The 12 + 4 bytes fill one row exactly, hence the blank row.
  post_error(RecordCode::block, {machine::as_bytes("\x83\x5C\x83\n")});
  EXPECT_THAT(station.read(station.kErrorLog),
              HasSubstr("0004\x83\x5C..\r\n" + std::string(51, ' ') + "\r\n\r" +
                        std::string(79, '\x06') + "\r\n"));
}

TEST(RemoteLogs, GrowOnARealServerAndTheLocalOnesOutliveIt) {
  test::AgentWorkstation station;
  test::Served served{station};
  station.start();
  served.attach('Z', "REQREPLY");
  station.configuration().reqreply_drive = "Z:";
  // The second round has to add to the remote files that the first has created.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(post(Message::disk_full, Insert::drive_of("C:")), kOk);
    post_error({.module = "QXLCSPF3"});
  }
  EXPECT_EQ(test::logged_messages(served.read("REQREPLY/WS01/LOG/MESSAGE.DAT")),
            station.messages());
  EXPECT_EQ(test::record_bodies(served.read("REQREPLY/WS01/LOG/ERROR.DAT")),
            test::record_bodies(station.read(station.kErrorLog)));

  // The message is still logged locally without the server, and the failure adds one error record
  // to the two posted above.
  served.stop();
  EXPECT_EQ(post(Message::server_lost), kRemoteLogFailed);
  EXPECT_THAT(station.messages(), SizeIs(3));
  EXPECT_THAT(station.errors(), SizeIs(3));
}

}  // namespace
}  // namespace platform
