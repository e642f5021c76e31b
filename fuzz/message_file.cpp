// The message files, through every kind of report: fetched, printed, logged and shown.
//
// The input is a byte of options and a message's number; its pieces are then an insert, QXL.MSG and
// QXLH.MSG.
#include "platform/report/message_file.h"

#include "message_files.h"
#include "platform/report/report.h"
#include "support/rig.h"
#include "support/target.h"

namespace fuzz {
namespace {

using namespace platform;
using Type = ReportBlock::Type;

// The bits above these choose the kind of report.
enum Option : u8 { kDoubleByte = 1, kDiskNearlyFull = 2, kNobodyThere = 4, kKindShift = 3 };

// The options byte shifted right by three, modulo eight, is the index here: 0x0A gives 1, a log
// entry, with the disk nearly full. A new order changes what existing inputs mean.
constexpr Type kKinds[] = {Type::fetch,        Type::log,           Type::standard_output,
                           Type::error_record, Type::popup_and_log, Type::popup_until_enter,
                           Type::timed_popup,  Type::popup_of_text};
constexpr std::size_t kLongestLine = 79;

struct Subject : Rig {
  Subject() {
    write(kMessageLog, "earlier messages\r\n");
    write(kErrorLog, "earlier errors\r\n");
    remember();
  }
};

void check_text(Message message, std::string_view insert) {
  const std::string inserts[] = {std::string(insert)};
  const auto text = DosGetMessage(Rig::kMessageFile, message, kMaxMessageSize, inserts);
  if (!text) return;
  require(text->size() <= kMaxMessageSize, "a text is longer than its room");
  const std::string wrapped = wrap_message(*text);
  // Each round takes a line up to its CR LF, and the step then drops those two bytes. The last
  // line may lack them: find gives npos and take stops at the end.
  for (std::string_view rest = wrapped; !rest.empty(); take(rest, 2)) {
    require(take(rest, rest.find("\r\n")).size() <= kLongestLine, "a line is too long");
  }
}

// The entries that the service needs for itself and one more, for a small file mutates better.
std::string excerpt(std::string_view file, Message wanted) {
  std::string entries;
  while (!file.empty()) {
    // An entry runs up to and with the line feed before the next QXL, so it may span lines; the
    // last one takes what remains.
    const std::string_view entry = take(file, std::min(file.find("\nQXL"), file.size()) + 1);
    // The four digits after QXL, such as 1677 in QXL1677E. std::stoi throws if there are none, so
    // each entry must begin this way.
    const Message number{u16(std::stoi(std::string(entry.substr(3, 4))))};
    if (number <= Message::error_header || number == wanted) entries += entry;
  }
  return entries + "$$$$$$$$\r\n";
}

}  // namespace

std::vector<std::string> seeds() {
  using namespace message_files;
  std::vector<std::string> inputs;
  for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
    const std::string options(1, char(kind << kKindShift));
    const Message message = Message::config_syntax_error;
    const std::string head = options + text_of(machine::Little<Message>(message));
    // The options byte is replaced, not added, hence the substr. This seed has no piece for the
    // help file.
    inputs.push_back(char(options[0] | kDiskNearlyFull) + head.substr(1) +
                     join({"", excerpt(message_files::kMessages, message)}));
    inputs.push_back(
        head + join({"12", excerpt(message_files::kMessages, message), excerpt(kHelp, message)}));
    inputs.push_back(head + join({"", "QXL0046I:%s %-8s %d%%\r\nQXL1677E:(E) %1 %2\r\n$$$$$$$$\r\n",
                                  "QXL1677H:\r\nHelp\r\n$$$$$$$$\r\n"}));
  }
  return inputs;
}

void run(std::string_view input) {
  static Subject rig;
  const u8 options = take_byte(input);
  const Message message{take_word(input)};
  const std::string_view insert = take_piece(input);
  // Measured before the files are taken off, so a nearly full disk has room for both and some 4096
  // bytes more.
  const std::size_t size = input.size();
  rig.write(Rig::kMessageFile, take_piece(input));
  rig.write(Rig::kHelpFile, take_piece(input));
  // Set either way, because the rig is static and would keep the small disk for the next input.
  rig.config.drives.at('C').size = options & kDiskNearlyFull ? size + 4096 : kDiskSize;
  rig.start(options & kDoubleByte);
  if (!(options & kNobodyThere)) {
    rig.pc().keyboard().type(pc::keys::kDown);
    rig.pc().keyboard().type("\r\r\r");
  }

  check_text(message, insert);
  // The insert shapes the report as well: 8 bytes of it give 8 % 6 = 2 pieces, each the whole
  // insert.
  ReportBlock report{.type = kKinds[(options >> kKindShift) % std::size(kKinds)],
                     .message = message,
                     .inserts = {Insert::text(insert), Insert::name_parts(insert)},
                     .pieces = std::vector<Piece>(insert.size() % 6, machine::as_bytes(insert)),
                     .reply_size = 80,
                     .text = std::string(insert),
                     .seconds = 1};
  report.component.fill("QXLFUZZ");
  QXLCRPH0(report);
  // The 80 is the reply_size asked for above, and a fetched reply has to stay below it.
  require(report.type != Type::fetch || report.reply.size() < 80, "a reply outgrows its room");

  rig.put_back([](auto& path) {
    return path == "C/SKVR/QXL.MSG" || path == "C/SKVR/QXLH.MSG" || path == "C/SKVR/MESSAGE.DAT" ||
           path == "C/SKVR/ERROR.DAT" || path == "C/SKVR/BIN/QXLCOUNT";
  });
}

}  // namespace fuzz
