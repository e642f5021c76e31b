#include "platform/report/log.h"

#include "dbcs/text.h"
#include "platform/calls/drives.h"
#include "platform/calls/process.h"
#include "platform/report/message_file.h"
#include "platform/report/time_stamp.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

constexpr u64 kNearlyFull = 10240;  // free bytes
constexpr std::size_t kHeaderSize = 50;
constexpr std::size_t kLineSize = 80;
constexpr char kRule = '\xCD';
constexpr char kDoubleByteRule = '\x06';

std::string StripCR(std::string text) {
  std::erase(text, '\r');
  return text;
}

// A record is put together with bare line feeds, and gets its carriage returns at the end.
std::string wrapped(std::string_view text) {
  return StripCR(wrap_message(StripCR(std::string(text))));
}

std::string LogWriteHeader(std::string_view message_file) {
  DateTime now;
  DosGetDateTime(now);
  const std::string title = DosGetMessage(message_file, Message::log_header, kHeaderSize)
                                .value_or("** Skelvorantis logged at");
  return title + ' ' +
         FormatTimeDate({now.year, now.month, now.day, now.hours, now.minutes, now.seconds}) +
         " **\n";
}

std::string separator_line(const Result<std::string>& fetched) {
  std::string rule = fetched.value_or(std::string(kLineSize - 1, kRule));
  if (dbcs::double_byte_mode()) {
    std::fill_n(rule.begin(), std::min(rule.find_first_not_of(kRule), rule.size()),
                kDoubleByteRule);
  }
  return '\r' + rule + '\n';
}

std::string restart_banner(std::string_view message_file) {
  const std::string line = DosGetMessage(message_file, Message::log_banner_line, kLineSize)
                               .value_or(std::string(kLineSize, '#')) +
                           '\n';
  const std::string notice =
      DosGetMessage(message_file, Message::log_restarted, kMaxMessageSize).value_or("");
  return line + line + LogWriteHeader(message_file) + wrapped(notice) + line + line;
}

// A drive that cannot tell keeps its log.
bool nearly_full(std::string_view log) {
  Allocation disk;
  if (failed(DosQFSInfo(has_drive(log) ? drive_number(log[0]) : 0, disk))) return false;
  return u64{disk.bytes_per_sector} * disk.sectors_per_unit * disk.free_units <= kNearlyFull;
}

// Deletes the log of a nearly full drive, and answers what the next record has to begin with.
Result<std::string> RestartFullLog(std::string_view log, std::string_view message_file) {
  if (!nearly_full(log)) return std::string();
  if (DosSetFileMode(log, 0) == Error::file_not_found) return kLogNotWritten;
  remove_file(log);
  return restart_banner(message_file);
}

Result<FileHandle> open_at_end(std::string_view log) {
  Result<FileHandle> file = FileHandle::open(log, machine::open_mode::kReadWrite);
  if (file.error() == Error::file_not_found) return FileHandle::create(log);
  if (!file) return file;
  if (const Result<u32> end = file->seek(0, Origin::end); !end) return end.error();
  return file;
}

// The record is written in one piece: on a server's drive each write is a round trip.
Error append(std::string_view log, std::string_view record) {
  const Error cleared = DosSetFileMode(log, 0);
  if (failed(cleared) && cleared != Error::file_not_found) return cleared;

  Result<FileHandle> file = open_at_end(log);
  if (!file) return kLogNotWritten;
  const Error written = file->write(machine::as_bytes(record));
  const Error closed = file->close();
  DosSetFileMode(log, machine::attribute::kReadOnly);
  return failed(written) ? written : closed;
}

}  // namespace

Error StoreIt(std::string_view text, std::string_view log, LogBody body,
              std::string_view message_file) {
  const Result<std::string> banner = RestartFullLog(log, message_file);
  if (!banner) return banner.error();

  const Result<std::string> rule = DosGetMessage(message_file, Message::log_separator, kLineSize);
  const std::string record =
      *banner + LogWriteHeader(message_file) +
      (body == LogBody::wrapped ? wrapped(text) : StripCR(std::string(text))) +
      separator_line(rule);
  if (const Error error = append(log, with_dos_line_ends(record)); failed(error)) return error;
  return rule.error() == Error::file_not_found ? Error::none : rule.error();
}

}  // namespace platform
