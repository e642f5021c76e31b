#include "utilities/bootrest/bootrest.h"

#include "dbcs/text.h"
#include "platform/calls/copy.h"
#include "platform/calls/drives.h"
#include "platform/config/loader_line.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_file.h"

namespace utilities {
namespace {

using machine::Error;
using platform::FileHandle;
using platform::kLoaderName;
using platform::on_boot_drive;
using platform::print;
using platform::TextFile;
using std::string;

constexpr int kDone = 0;
constexpr int kFailed = 1;

constexpr std::size_t kLongestLine = 126;

string unexpected(Error error, const string& doing) {
  return "An unexpected DOS error " + platform::decimal(error) + " occurred " + doing + "\n";
}

string opening_failed(Error error, const string& path) {
  return unexpected(error, "opening file " + path);
}

string copying_failed(Error error, const string& source, const string& target) {
  return unexpected(error, "copying file " + source + " into " + target);
}

string writing_failed(Error error, const string& path, const string& line) {
  return "\n" + unexpected(error, "writing a statement into file " + path + ".") +
         "The statement is the follow:\n " + line + "\n";
}

int abort_with(const string& complaint) {
  print(complaint + "\nThe system is aborted.\n ");
  return kFailed;
}

bool contains(std::string_view line, std::string_view text) {
  return dbcs::find(line, text) != dbcs::npos;
}

// What stands before the loader's name on its line.
std::optional<string> find_agent_directory(const string& autoexec) {
  auto file = TextFile::open(autoexec);
  while (const auto read = file ? file->read_line(kLongestLine) : std::nullopt) {
    const string line = dbcs::to_upper(*read);
    if (contains(line, kLoaderName) && !contains(line, "REM ")) {
      return line.substr(0, dbcs::find(line, kLoaderName));
    }
  }
  const Error error = file ? file->error() : file.error();
  if (failed(error)) print(opening_failed(error, autoexec));
  return std::nullopt;
}

void CopyFileTime(const string& source, const string& target) {
  const auto from = FileHandle::open(source);
  const auto to = FileHandle::open(target, machine::open_mode::kWrite);
  machine::FileTime time;
  if (from && to && !failed(platform::DosIntGetFileTime(from->get(), time))) {
    platform::DosIntSetFileTime(to->get(), time);
  }
}

// False, with the failure shown, when the boot file is not whole; it may then be gone.
bool replace(const string& boot_file, const string& copy) {
  const Error error = platform::DosCopy(copy, boot_file, platform::copy_option::kReplace);
  if (failed(error)) abort_with(copying_failed(error, copy, boot_file));
  return !failed(error);
}

Error discard(const string& copy) {
  platform::DosSetFileMode(copy, 0);
  return platform::DosDelete(copy);
}

bool RestoreConfigSys(const string& saved) {
  const string config = on_boot_drive("CONFIG.SYS");
  if (!replace(config, saved)) return false;
  CopyFileTime(saved, config);
  discard(saved);
  return true;
}

int RestoreAutoexec(const string& autoexec, const string& saved) {
  if (!replace(autoexec, saved)) return kFailed;
  CopyFileTime(saved, autoexec);
  return int(discard(saved));
}

// Reads up to and including the marker's line.
bool pass_added_lines(TextFile& file) {
  while (const auto line = file.read_line(kLongestLine)) {
    if (contains(dbcs::to_upper(*line), kLastAddedLine)) return true;
  }
  return false;
}

// Copies the remaining lines to a new file. Answers the complaint when that is not whole.
std::optional<string> copy_rest(TextFile& from, const string& source, const string& target) {
  auto to = FileHandle::create(target);
  if (!to) return opening_failed(to.error(), target);
  string statement;
  while (const auto line = from.read_line(kLongestLine)) {
    statement = *line;
    const Error error = to->write(machine::as_bytes(platform::with_dos_line_ends(statement)));
    if (failed(error)) return writing_failed(error, target, statement);
  }
  if (const Error error = to->close(); failed(error)) {
    return writing_failed(error, target, statement);
  }
  // A failed read looks like the end, and the lines after it would be lost for good.
  if (failed(from.error())) return copying_failed(from.error(), source, target);
  return std::nullopt;
}

int StripAutoexec(const string& autoexec) {
  auto file = TextFile::open(autoexec);
  if (!file) return abort_with(opening_failed(file.error(), autoexec));
  if (!pass_added_lines(*file)) {
    return failed(file->error()) ? abort_with(opening_failed(file->error(), autoexec)) : kDone;
  }
  const string temporary = on_boot_drive("AUTOEXEC.TMP");
  if (const auto complaint = copy_rest(*file, autoexec, temporary)) return abort_with(*complaint);
  file->close();

  if (!replace(autoexec, temporary)) return kFailed;
  const Error error = discard(temporary);
  return failed(error) ? abort_with(unexpected(error, "deleting file " + temporary)) : kDone;
}

}  // namespace

int bootrest() {
  _INITDBCS();
  const string autoexec = on_boot_drive("AUTOEXEC.BAT");
  const auto directory = find_agent_directory(autoexec);
  if (!directory) return kFailed;

  const string saved_config = *directory + "CONFIG.USR";
  if (platform::exists(saved_config) && !RestoreConfigSys(saved_config)) return kFailed;
  const string saved_autoexec = *directory + "AUTOEXEC.USR";
  return platform::exists(saved_autoexec) ? RestoreAutoexec(autoexec, saved_autoexec)
                                          : StripAutoexec(autoexec);
}

}  // namespace utilities
