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
using platform::Role;
using testing::Each;
using testing::ElementsAre;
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

// The numbers of the enumerators of Message.
std::vector<Message> enumerators() {
  std::ifstream header(SKVR_SOURCE_DIR "/src/platform/report/messages.h");
  std::vector<Message> numbers;
  for (std::string line; std::getline(header, line);) {
    std::istringstream row(line);
    std::string name, equals;
    u16 number = 0;
    if (row >> name >> equals >> number && equals == "=") numbers.push_back(Message(number));
  }
  return numbers;
}

std::ptrdiff_t count_of(std::string_view inserts) {
  return inserts.empty() ? 0 : std::ranges::count(inserts, ',') + 1;
}

class MessageFiles : public testing::Test {
 protected:
  const std::map<Message, Entry> texts_ = entries_of(message_files::kMessages);
  const std::map<Message, Entry> help_ = entries_of(message_files::kHelp);
};

TEST_F(MessageFiles, EveryMessageHasItsRowItsTextAndItsMarksAndEveryPopUpItsHelp) {
  for (const Message number : enumerators()) {
    EXPECT_TRUE(platform::role_of(number)) << int(number) << " has no row";
  }
  EXPECT_EQ(std::size(platform::kMessages), texts_.size());
  for (const auto& [number, role, inserts] : platform::kMessages) {
    SCOPED_TRACE(int(number));
    ASSERT_TRUE(texts_.contains(number));
    const Entry& entry = texts_.at(number);
    const bool pops_up = role == Role::pops_up || role == Role::pops_up_once;
    if (entry.type == 'I') {
      EXPECT_TRUE(role == Role::piece || role == Role::format) << "it is given without its number";
    }
    if (pops_up) {
      EXPECT_NE(entry.type, 'I') << "a window takes its title from the prefix";
    }
    if (role != Role::format) {
      EXPECT_EQ(std::ranges::count(entry.text, '%'), count_of(inserts)) << "marks and inserts";
    }
    EXPECT_EQ(help_.contains(number), pops_up);
  }
}

TEST_F(MessageFiles, WithTheInsertsOfItsRowATextIsLoggedWholeUnderItsNumber) {
  test::AgentWorkstation workstation;
  workstation.start();
  std::vector<Message> posted;
  for (const auto& [number, role, inserts] : platform::kMessages) {
    if (role == Role::piece || role == Role::format) continue;
    std::vector<platform::Insert> given;
    while (std::ssize(given) < count_of(inserts)) given.push_back(platform::Insert::word("X"));
    EXPECT_EQ(platform::post(number, given), platform::kOk);
    posted.push_back(number);
  }
  EXPECT_EQ(workstation.messages(), posted);
  const std::string log = workstation.read(workstation.kMessageLog);
  EXPECT_THAT(log, Not(testing::ContainsRegex("%|[^\r]\n")));
}

// Some postings of these give an insert and some none, so their texts have no mark for it.
TEST_F(MessageFiles, AnInsertThatOnlySomePostingsGiveIsLeftOut) {
  test::AgentWorkstation workstation;
  workstation.start();
  platform::LogMessage(Message::access_denied, R"(C:\APP\SETUP.EXE)");
  platform::post(Message::access_denied);
  platform::post(Message::unexpected_error, platform::Insert::word("QXLACPB1"));
  platform::post(Message::unexpected_error);
  const std::string denied =
      "QXL0268: A file could not be restored, moved or deleted.\r\n"
      "It may be in use or protected. Close what is using it.";
  const std::string unexpected =
      "QXL0211: An unexpected error stopped the work.\r\n"
      "A record of the same time in ERROR.DAT, if there is one, says where.";
  EXPECT_THAT(workstation.message_texts(), ElementsAre(denied, denied, unexpected, unexpected));
}

// Each insert that a posting of these gives: a target with no drive, a list of two drives, a backup
// as well as a change.
TEST_F(MessageFiles, ATextReadsWholeWithEveryInsertThatItsPostingsGive) {
  using platform::Insert;
  const std::string target_unusable =
      "QXL0154: The target directory cannot take the files.\r\n"
      "Check the target's drive and directory, and send the request again.";
  const auto remove_diskette = [](std::string_view drives) {
    return "QXL0217: The workstation is about to restart.\r\n"
           "Take every diskette out of its drive (" +
           std::string(drives) + "), and press Enter.";
  };
  const auto package_not_found = [](std::string_view file) {
    return "QXL0266: The packed file " + std::string(file) +
           " is missing,\r\n"
           "or a file stands where unpacking it makes a directory.\r\n"
           "Changes are kept in the server's FILESERV, and backups in its REQREPLY.";
  };
  const struct {
    Message message;
    Insert insert;
    std::string text;
  } cases[] = {
      {Message::target_unusable, Insert::word("D"), target_unusable},
      {Message::target_unusable, Insert::word(""), target_unusable},
      {Message::remove_diskette, Insert::text("A:"), remove_diskette("A:")},
      {Message::remove_diskette, Insert::text("B:"), remove_diskette("B:")},
      {Message::remove_diskette, Insert::text("A:, B:"), remove_diskette("A:, B:")},
      {Message::package_not_found, Insert::word(R"(Y:\APP.PKG)"),
       package_not_found(R"(Y:\APP.PKG)")},
      {Message::package_not_found, Insert::word(R"(Z:\CMF00001.BK1)"),
       package_not_found(R"(Z:\CMF00001.BK1)")},
  };
  test::AgentWorkstation workstation;
  workstation.start();
  std::vector<std::string> texts;
  for (const auto& [message, insert, text] : cases) {
    EXPECT_EQ(platform::post(message, insert), platform::kOk);
    texts.push_back(text);
  }
  EXPECT_THAT(workstation.message_texts(), testing::ElementsAreArray(texts));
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
