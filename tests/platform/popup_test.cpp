/*
 * Watches pop-ups from the outside, by hooking the keyboard interrupt they poll while they wait.
 * Whenever a pop-up asks for a key and none is there, the hook takes a picture of the screen, so
 * the list of shots serves as the record of what was shown and as the clock. Ten shots make one
 * second, and keys are scheduled by the number of the shot. The tests then check single shots, how
 * many there are, and what was logged or beeped.
 */
#include <gmock/gmock.h>

#include "machine/bios.h"
#include "platform/report/report.h"
#include "support/agent_workstation.h"

namespace platform {
namespace {

using machine::bios::Keyboard;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;
using Type = ReportBlock::Type;

// The screen at a moment when the pop-up asked for a key.
struct Shot {
  std::vector<std::string> rows;
  std::vector<std::string> bars;  // the highlighted cells of each row

  // Column 3 skips the left frame, and the right one in column 79 is left out. For a blank row the
  // search finds nothing, and adding 1 to that result gives 0, so the text is empty.
  std::string text(int row, std::size_t column = 3) const {
    const std::string rest = rows[row].substr(column, 79 - column);
    return rest.substr(0, rest.find_last_not_of(' ') + 1);
  }
};

class Popups : public testing::Test {
 protected:
  // Sends the request, and types each key when the pop-up asks for one for the given time.
  std::vector<Shot> show(ReportBlock request, const std::map<std::size_t, pc::Key>& keys = {}) {
    station.start();
    std::vector<Shot> shots;
    // Returns false on every path, so the BIOS still answers the pop-up and the hook only looks
    // on.
    const test::Hook watcher(station, machine::vectors::kKeyboard, [&](machine::Registers& r) {
      const bool is_waiting = station.pc().keyboard().peek().has_value();
      // Asking for the shift state is no request for a key, and a key already waiting will be read
      // at once. Counting either would upset the clock.
      if (Keyboard{r.ah()} == Keyboard::shift_state || is_waiting) return false;
      // The key is typed before the picture is taken, but the pop-up has not read it yet. Its
      // effect shows in the next shot: a key for shot 5 changes shot 6.
      if (keys.contains(shots.size())) station.pc().keyboard().type(keys.at(shots.size()));
      shots.push_back(shoot());
      return false;
    });
    QXLCRPH0(request);
    // However it ended, a pop-up must give back the screen it covered, which was blank.
    EXPECT_TRUE(station.pc().screen().blank());
    return shots;
  }

  Shot shoot() {
    const pc::Screen& screen = station.pc().screen();
    Shot shot;
    for (int row = 0; row < screen.kRows; ++row) {
      shot.rows.push_back(screen.row(row));
      std::string& bar = shot.bars.emplace_back();
      for (int column = 0; column < screen.kColumns; ++column) {
        // 0x7F is the colour of the bar, so this collects the selected choice, with its padding.
        if (screen.cell(row, column).attribute == 0x7F) bar += screen.cell(row, column).character;
      }
    }
    // Holds for each shot: the text area has its colour, and the cursor is hidden.
    EXPECT_EQ(screen.cell(2, 3).attribute, 0x1F);
    EXPECT_FALSE(screen.cursor_visible());
    return shot;
  }

  test::AgentWorkstation station;
};

TEST_F(Popups, OneThatIsLeftAloneWarnsClosesAndIsLogged) {
  const auto shots = show({.type = Type::popup_and_log, .message = Message::bad_adapter});
  // 90 shots are 9 seconds. The warning of five seconds appears at shot 40, when 50 shots are
  // left.
  ASSERT_THAT(shots, SizeIs(90));
  EXPECT_EQ(shots[0].rows[0].substr(0, 11), "\xC9\xCD\xCD\xCDQXL0042");
  EXPECT_THAT(shots[0].text(2), testing::StartsWith("/A= on the"));
  EXPECT_EQ(shots[0].rows[15], '\xC8' + std::string(78, '\xCD') + '\xBC');
  // The title moves: what began at column 21 in one shot begins at column 20 in the next.
  EXPECT_EQ(shots[2].rows[0].substr(20, 30), shots[1].rows[0].substr(21, 30));
  EXPECT_EQ(shots[39].rows[10], shots[0].rows[10]);
  EXPECT_THAT(shots[40].rows[10], HasSubstr("closes in five seconds"));
  EXPECT_EQ(station.pc().console().written(), "\a");
  EXPECT_THAT(station.messages(), ElementsAre(Message::bad_adapter));
}

TEST_F(Popups, KeysLeadThroughTheHelpAndBack) {
  using namespace pc::keys;
  // One second would be over after 10 shots, but the key at shot 5 stops the countdown. Enter at
  // 30 opens the help, x at 31 leads back, and down and up cancel each other out before Enter
  // closes the pop-up at 62.
  const auto shots =
      show({.type = Type::timed_popup, .message = Message::bad_adapter, .seconds = 1},
           {{5, kDown}, {30, kEnter}, {31, of('x')}, {60, kDown}, {61, kUp}, {62, kEnter}});
  ASSERT_THAT(shots, SizeIs(63));
  EXPECT_EQ(shots[5].text(12, 30), "Close this window");
  EXPECT_EQ(shots[5].bars[12], "  Close this window  ");
  EXPECT_EQ(shots[5].bars[13], "");
  EXPECT_EQ(shots[6].bars[12], "");
  EXPECT_EQ(shots[6].bars[13], "  Show what to do    ");
  EXPECT_THAT(shots[6].rows[10], HasSubstr("stays until you press Enter"));

  const Shot& help = shots[31];
  EXPECT_EQ(help.rows[0].substr(4, 7), "QXL0042");
  EXPECT_THAT(help.text(2, 2), testing::StartsWith("Set /A= to 0"));
  EXPECT_EQ(help.rows[23][0], '\xC8');

  EXPECT_EQ(shots[32].rows, shots[0].rows);
  EXPECT_EQ(shots[62].bars, shots[0].bars);
  EXPECT_THAT(station.messages(), testing::IsEmpty());
}

TEST_F(Popups, MissingHelpIsSaidSo) {
  test::fs::remove(station.host_path(station.kHelpFile));
  using namespace pc::keys;
  const auto shots = show({.type = Type::popup_until_enter, .message = Message::bad_adapter},
                          {{0, kDown}, {1, kEnter}, {2, kEscape}, {3, kEnter}});
  // Enter at shot 1 opens the notice seen in shot 2, Escape leaves it, and Enter at shot 3 closes
  // the pop-up.
  ASSERT_THAT(shots, SizeIs(4));
  EXPECT_THAT(shots[2].text(2, 2), HasSubstr("has no help for this message"));
}

TEST_F(Popups, APlainOneWrapsItsTextAndOnlyBeepsAtOtherKeys) {
  const std::string long_word(80, 'x');
  const auto shots = show({.type = Type::popup_of_text,
                           .text = "one\r\n\r\ntwo " + long_word + " three\r\nfour",
                           .seconds = 2},
                          {{3, pc::keys::kDown}});
  // Two seconds are 20 shots. The key at shot 3 brings one more but does not stop the countdown,
  // unlike in a pop-up with choices.
  ASSERT_THAT(shots, SizeIs(21));
  const Shot& last = shots.back();
  std::vector<std::string> lines;
  for (int row = 2; row <= 7; ++row) lines.push_back(last.text(row));
  // A line holds 75 characters. The word of 80 does not fit after "two", so it starts a line of
  // its own, fills it, and leaves five letters for the next.
  EXPECT_THAT(lines, ElementsAre("one", "", "two", long_word.substr(5), "xxxxx three", "four"));
  EXPECT_EQ(last.text(13), "");
  EXPECT_EQ(last.bars, shots[0].bars);
  EXPECT_EQ(station.pc().console().written(), "\a");
}

TEST_F(Popups, WithoutAMessageFileTheBuiltInFrameSaysSo) {
  test::fs::remove(station.host_path(station.kMessageFile));
  // Even a request that should only be logged ends in a pop-up, as there is no file to take its
  // text from.
  auto shots = show({.type = Type::log, .message = Message::disk_full});
  ASSERT_THAT(shots, SizeIs(100));
  // Adds up to the full width of the screen: 1 + 25 + 26 + 27 + 1 = 80.
  EXPECT_EQ(shots[0].rows[0], '\xC9' + std::string(25, '\xCD') + " Skelvorantis Information " +
                                  std::string(27, '\xCD') + '\xBB');
  EXPECT_EQ(shots[0].text(2), "(E) Message File QXL.MSG cannot be found.");
  EXPECT_EQ(shots[0].rows[10].back(), '\xB9');
  EXPECT_EQ(shots[0].bars[12], "  Enter  ");

  station.config.country = 81;
  shots = show({.type = Type::log}, {{0, pc::keys::kEnter}});
  // In a Japanese code page the bytes of the usual frame are letters, so the frame is drawn with
  // low codes instead.
  EXPECT_EQ(shots.at(0).rows[15], '\x03' + std::string(78, '\x06') + '\x04');
}

TEST_F(Popups, ADoubleByteCountryGetsItsBoxesFromTheFileToo) {
  station.config.country = 81;
  const auto shots = show({.type = Type::popup_of_text, .text = "text", .seconds = 1});
  // The message file is present here, so the same low codes must also come out when the frame is
  // not the built-in one.
  ASSERT_THAT(shots, SizeIs(10));
  EXPECT_EQ(shots[0].rows[0], '\x01' + std::string(25, '\x06') + " Skelvorantis Information " +
                                  std::string(27, '\x06') + '\x02');
  EXPECT_EQ(shots[0].rows[15], '\x03' + std::string(78, '\x06') + '\x04');
}

TEST_F(Popups, ATextWithoutItsPrefixGivesWayToANotice) {
  const auto shots = show({.type = Type::popup_until_enter, .message = Message::local_log_failed});
  // The request was to wait for Enter, but the notice that replaces it closes by itself after 100
  // shots, or 10 seconds.
  ASSERT_THAT(shots, SizeIs(100));
  EXPECT_THAT(shots[0].text(2), HasSubstr("(I) Cannot display the message requested."));
}

}  // namespace
}  // namespace platform
