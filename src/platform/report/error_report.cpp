#include "platform/report/error_report.h"

#include <span>
#include <variant>
#include <vector>

#include "dbcs/text.h"
#include "platform/report/log.h"
#include "platform/report/message_file.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

constexpr std::string_view kHeaderWithCodes =
    "Detect error in %s component.\n"
    "The error was generated in module %s.\n"
    "Return codes were: Primary=%02u, Secondary=%02u, Auxiliary=%02d.\n"
    "Additional Data :";
constexpr std::string_view kHeader =
    "Detect error in %s component.\n"
    "The error was generated in module %s.\n"
    "Additional Data :";

using Argument = std::variant<std::string_view, u16>;

// A percent sign, at most two digits of width with perhaps a zero before them, and a letter.
struct Conversion {
  std::size_t size = 1;
  std::size_t width = 0;
  char fill = ' ';
  char letter = '\0';
};

Conversion parse_conversion(std::string_view format) {
  const auto at = [&](std::size_t i) { return i < format.size() ? format[i] : '\0'; };
  Conversion found;
  if (at(found.size) == '0') found.fill = '0', ++found.size;
  while (found.width < 10 && at(found.size) >= '0' && at(found.size) <= '9') {
    found.width = 10 * found.width + (at(found.size++) - '0');
  }
  found.letter = at(found.size++);
  return found;
}

std::optional<std::string> convert(const Conversion& conversion, const Argument& argument) {
  const auto* text = std::get_if<std::string_view>(&argument);
  const auto* number = std::get_if<u16>(&argument);
  if (text && conversion.letter == 's') {
    const std::size_t missing = conversion.width - std::min(conversion.width, text->size());
    return std::string(missing, ' ').append(*text);
  }
  if (!number || (conversion.letter != 'u' && conversion.letter != 'd')) return std::nullopt;
  return decimal(conversion.letter == 'd' ? i16(*number) : *number, conversion.width,
                 conversion.fill);
}

// The format comes from a file. A conversion that does not suit the next argument stays as text.
std::string fill_format(std::string_view format, std::span<const Argument> arguments) {
  std::string filled;
  for (std::size_t mark; (mark = format.find('%')) != std::string_view::npos;) {
    filled += format.substr(0, mark);
    format.remove_prefix(mark);
    const Conversion conversion = parse_conversion(format);
    if (const auto text = arguments.empty() ? std::nullopt : convert(conversion, arguments[0])) {
      filled += *text;
      format.remove_prefix(conversion.size);
      arguments = arguments.subspan(1);
    } else {
      filled += '%';
      format.remove_prefix(format.starts_with("%%") ? 2 : 1);
    }
  }
  return filled += format;
}

std::string header(const ErrorReport& report, std::string_view message_file) {
  std::vector<Argument> arguments{report.product, report.module};
  if (const std::optional<Triple>& codes = report.codes) {
    arguments.insert(arguments.end(),
                     {codes->pair.primary, codes->pair.secondary, codes->auxiliary});
  }
  const Message message = report.codes ? Message::error_header_with_codes : Message::error_header;
  const std::string format = DosGetMessage(message_file, message, kMaxMessageSize)
                                 .value_or(std::string(report.codes ? kHeaderWithCodes : kHeader));
  return fill_format(format, arguments) + '\n';
}

// The data with a dot for each byte that cannot be shown.
std::string printable(std::string data) {
  // In binary data anything may follow a lead byte. These would end a line or the whole text.
  constexpr std::string_view kEnding{"\0\r\n\x1A", 4};
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (dbcs::is_lead_byte(data[i]) && kEnding.find(data[i + 1]) == dbcs::npos) {
      ++i;
    } else if (u8(data[i]) < ' ' || u8(data[i]) > '~') {
      data[i] = '.';
    }
  }
  return data;
}

// The last line is never full, and so may be empty.
std::string hex_dump(const std::string& data) {
  constexpr std::size_t kBytesPerLine = 16;
  constexpr std::size_t kCharactersColumn = 3 * kBytesPerLine + 3;
  std::string dump;
  for (std::size_t start = 0; start <= data.size(); start += kBytesPerLine) {
    // A character that the end of a line would cut in two is no character of either line.
    const std::string line = data.substr(start, kBytesPerLine);
    std::string digits;
    for (const char byte : line) digits += lower_hexadecimal(u8(byte), 2) + ' ';
    dump += padded(digits, kCharactersColumn) + printable(line) + '\n';
  }
  return dump;
}

}  // namespace

LogFailure WriteErrorReport(const ErrorReport& report, const Logs& logs,
                            std::string_view message_file) {
  const std::string text = header(report, message_file) + hex_dump(report.data);
  const auto lost_in = [&](std::string_view log) {
    return failed(StoreIt(text, log, LogBody::as_it_is, message_file));
  };
  const bool local = lost_in(logs.local);
  const bool remote = !logs.remote.empty() && lost_in(logs.remote);
  if (local) return remote ? LogFailure::both : LogFailure::local;
  return remote ? LogFailure::remote : LogFailure::none;
}

}  // namespace platform
