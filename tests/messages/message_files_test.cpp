// Holds the two message files to the list of messages in the code, and to what reads them.
#include "message_files.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/report/report.h"
#include "support/agent_workstation.h"

namespace {

using platform::Message;
using testing::Each;
using testing::Le;
using testing::Not;
using testing::SizeIs;

struct Entry {
  char type;
  std::string text;  // what follows the prefix
};

// Where the next entry begins, as the reader sees it: at any "QXL" with a colon eight places on.
std::size_t next_prefix(std::string_view file, std::size_t from) {
  std::size_t at = file.find("QXL", from);
  while (at != file.npos && file.find(':', at) != at + 8) at = file.find("QXL", at + 1);
  return at;
}

std::map<Message, Entry> entries_of(std::string_view file) {
  EXPECT_TRUE(file.ends_with("\r\n$$$$$$$$\r\n"));
  file = file.substr(0, file.rfind("$$$$$$$$"));
  std::map<Message, Entry> entries;
  for (std::size_t at = 0, next; at != file.npos; at = next) {
    next = next_prefix(file, at + 1);
    const std::string entry(file.substr(at, next - at));
    const auto number = Message(std::stoi(entry.substr(3, 4)));
    EXPECT_TRUE(entries.empty() || entries.rbegin()->first < number) << entry << " is astray";
    EXPECT_TRUE(entry.ends_with("\r\n")) << entry;
    entries[number] = {entry[7], entry.substr(9, entry.size() - 11)};
  }
  return entries;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end = 0; end != text.npos; at = end + 2) {
    end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

struct Declared {
  Message number;
  std::string name;
  std::ptrdiff_t inserts;
  bool pops_up;
};

// The enumerators, with what their comments say.
std::vector<Declared> declared_messages() {
  std::ifstream header(SKVR_SOURCE_DIR "/src/platform/report/messages.h");
  std::vector<Declared> declared;
  for (std::string line; std::getline(header, line);) {
    std::istringstream row(line);
    std::string name, equals, comment;
    u16 number = 0;
    if (!(row >> name >> equals >> number) || equals != "=") continue;
    std::getline(row, comment);
    // The comma after the number stands for the first insert, should the comment list any.
    const bool has_inserts = comment != "," && !comment.ends_with("// pops up");
    declared.push_back({Message(number), name, has_inserts ? std::ranges::count(comment, ',') : 0,
                        comment.ends_with("pops up")});
  }
  return declared;
}

class MessageFiles : public testing::Test {
 protected:
  const std::map<Message, Entry> texts_ = entries_of(message_files::kMessages);
  const std::map<Message, Entry> help_ = entries_of(message_files::kHelp);
};

TEST_F(MessageFiles, EveryMessageHasItsTextAndInsertsAndEveryPopUpItsHelp) {
  const std::vector<Declared> declared = declared_messages();
  EXPECT_EQ(declared.size(), texts_.size());
  for (const Declared& message : declared) {
    SCOPED_TRACE(message.name);
    ASSERT_TRUE(texts_.contains(message.number));
    const Entry& entry = texts_.at(message.number);
    EXPECT_EQ(std::ranges::count(entry.text, '%'), message.inserts);
    EXPECT_EQ(help_.contains(message.number), message.pops_up);
    if (message.pops_up) {
      EXPECT_NE(entry.type, 'I') << "the window takes its title from the prefix";
    }
  }
}

TEST_F(MessageFiles, WithoutItsInsertsATextIsStillLoggedWholeUnderItsNumber) {
  test::AgentWorkstation workstation;
  workstation.start();
  std::vector<Message> posted;
  for (const auto& [number, entry] : texts_) {
    if (entry.type == 'I') continue;
    EXPECT_EQ(platform::post(number), platform::kOk);
    posted.push_back(number);
  }
  EXPECT_EQ(workstation.messages(), posted);
  const std::string log = workstation.read(workstation.kMessageLog);
  EXPECT_THAT(log, Not(testing::ContainsRegex("%|[^\r]\n")));
}

TEST_F(MessageFiles, FramesAreWholeAndHelpStaysInsideItsFrame) {
  for (const auto& [frame, rows] :
       {std::pair{Message::popup_frame, 16}, {Message::help_frame, 24}}) {
    std::vector<std::string> lines = lines_of(texts_.at(frame).text);
    EXPECT_EQ(lines.front(), "\xC9") << "the mark of a frame that can be translated";
    lines.erase(lines.begin());
    EXPECT_THAT(lines, SizeIs(rows));
    EXPECT_THAT(lines, Each(SizeIs(80)));
  }
  for (const auto& [number, entry] : help_) {
    SCOPED_TRACE(int(number));
    const std::vector<std::string> lines = lines_of(entry.text);
    EXPECT_EQ(lines.front(), "") << "the two characters after the colon are dropped";
    EXPECT_THAT(lines, SizeIs(Le(20)));
    EXPECT_THAT(lines, Each(SizeIs(Le(75))));
  }
}

TEST_F(MessageFiles, PiecesFitTheirBuffersAndHaveNoPrefix) {
  const std::pair<Message, std::size_t> buffers[] = {
      {Message::popup_scroll_line, 75},  {Message::popup_closing_soon, 75},
      {Message::popup_choice_close, 75}, {Message::popup_countdown_stopped, 75},
      {Message::popup_choice_help, 75},  {Message::notice_top_line, 80},
      {Message::notice_hint, 75},        {Message::both_logs_failed, 256},
      {Message::log_banner_line, 80},    {Message::log_header, 50},
      {Message::log_separator, 80},
  };
  for (const auto& [number, size] : buffers) {
    EXPECT_EQ(texts_.at(number).type, 'I') << int(number);
    EXPECT_THAT(texts_.at(number).text, SizeIs(Le(size)));
  }
}

}  // namespace
