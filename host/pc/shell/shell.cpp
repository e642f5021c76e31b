// A line's way from the tail or a batch file to a command, and ECHO and SET.
#include "pc/shell/shell.h"

#include "pc/dos/open_files.h"
#include "pc/exec/dos_calls.h"
#include "pc/shell/file_commands.h"
#include "pc/shell/words.h"

namespace pc::shell {
namespace {

using calls::File;
using folder::Result;
using machine::Error;

// "CD\DOS" and "ECHO." need no blank.
constexpr std::string_view kCommandEnds = " \t,;=/\\.+:[]";

Result<File> open_output(const Redirected& line) {
  if (line.append) {
    Result<File> file = File::open_at_end(line.output, calls::Content::text);
    // A success leaves here too, since its error is not file_not_found. Only a missing file goes
    // on to create; any other refusal is handed back, so >> does not replace a file that it could
    // not open.
    if (file.error() != Error::file_not_found) return file;
  }
  return File::create(line.output);
}

// Lets a standard handle lead to `file` while `action` runs.
template <class Action>
Error redirect(u16 handle, Result<File> file, const Action& action) {
  if (!file) return file.error();
  const Result<File> saved = File::duplicate(handle);
  if (!saved) return saved.error();
  if (const Error error = file->stand_in_for(handle); failed(error)) return error;
  action();
  // The handle is led back before the file is closed, so what the shell prints next goes where it
  // went before. A failed close counts as a failed redirection, whereas the action reports its own
  // failures.
  saved->stand_in_for(handle);
  return file->close();
}

// Cutting at the quotes puts the unquoted text in the even pieces. ECHO "a|b" | MORE gives three,
// of which the first and third are searched, and the bar in the third counts.
bool has_pipe(const folder::Charset& charset, std::string_view command) {
  const std::vector<std::string_view> pieces = charset.split(command, "\"");
  for (std::size_t unquoted = 0; unquoted < pieces.size(); unquoted += 2) {
    if (charset.split(pieces[unquoted], "|").size() > 1) return true;
  }
  return false;
}

Error print(std::string_view text) {
  return calls::write(dos::kStandardOutput, std::string(text) + "\r\n");
}

}  // namespace

u8 Shell::run(std::string_view tail) {
  // npos is the largest value, so the smaller of the two is the first switch that was found, and
  // is npos only when neither is there.
  const std::size_t start = std::min(tail.find("/C"), tail.find("/c"));
  if (start == std::string_view::npos) {
    line_ = std::string(kFileName).append(tail);
    fail("There is no prompt, so give /C and a command");
  } else {
    line_ = skip(tail.substr(start + 2));
    execute(std::string(line_));
  }
  return failed_ && error_level_ == 0 ? 1 : error_level_;
}

void Shell::execute(std::string_view line) {
  // These two come first: no file is emptied for a remark, nor for a condition that does not hold.
  std::string_view rest = line;
  const std::string first = charset_.upper(take_word(rest));
  // REM > A.TXT goes on to the redirection and leaves an empty A.TXT, because execute_plain then
  // does nothing for REM.
  if (first == "REM" && !skip(rest).starts_with('>')) return;
  if (first == "IF") return conditional(rest);

  const Redirected parts = split_redirections(line);
  if (parts.malformed) return fail(kSyntaxError);
  if (has_pipe(charset_, parts.command)) return fail("There are no pipes, so use > and <");
  const auto plain = [&] { execute_plain(parts.command); };
  const auto with_output = [&] {
    if (parts.output.empty()) return plain();
    check(redirect(dos::kStandardOutput, open_output(parts), plain));
  };
  // Input is the outer step and output the inner one, so when the input file cannot be opened, the
  // output file is neither created nor emptied.
  if (parts.input.empty()) return with_output();
  check(redirect(dos::kStandardInput, File::open(parts.input), with_output));
}

void Shell::execute_plain(std::string_view command) {
  command = skip(skip(command, kSeparators), "@");
  if (command.empty()) return;
  std::string_view rest = command;
  // The character that ended the name stays at the front of rest: echo drops it, and the drive
  // test below looks for its colon.
  const std::string name = charset_.upper(take_word(rest, kCommandEnds));

  if (name == "REM") return;
  if (name == "ECHO") return echo(rest);
  if (name == "SET") return set(rest);
  if (name == "IF") return conditional(rest);
  if (name == "GOTO") return go_to(rest);
  if (name == "EXIT") return stop();
  if (name == "CALL") {
    if (!skip(rest, kSeparators).empty()) start(rest, true);  // a CALL of nothing does nothing
    return;
  }
  if (const FileCommand action = file_command(name)) return check(action(charset_, rest));
  if (name.size() == 1 && rest.starts_with(':') && skip(rest, ": \t\\").empty()) {
    return check(calls::select_drive(name[0] - 'A') ? Error::none : Error::invalid_drive);
  }
  start(command, false);
}

void Shell::echo(std::string_view text) {
  const std::vector<std::string> words = words_of(charset_.upper(text));
  if (skip(text).empty()) return check(print(echo_ ? "ECHO is on" : "ECHO is off"));
  if (words.size() == 1 && (words[0] == "ON" || words[0] == "OFF")) {
    echo_ = words[0] == "ON";
  } else {
    // The text is not empty here, so there is a character to drop, the one that ended ECHO.
    // "ECHO." prints an empty line, and ECHO.ON prints ON, because .ON is not the word ON.
    check(print(text.substr(1)));
  }
}

void Shell::set(std::string_view text) {
  text = skip(text);
  if (text.empty()) {
    for (const std::string& string : environment_) check(print(string));
    return;
  }
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string_view::npos) return fail(kSyntaxError);
  const std::string start = charset_.upper(text.substr(0, equals + 1));
  const std::string_view value = text.substr(equals + 1);
  std::erase_if(environment_, [&start](const std::string& old) { return old.starts_with(start); });
  if (!value.empty()) environment_.push_back(start + std::string(value));
}

std::string_view Shell::variable(std::string_view name) const {
  const std::string start = charset_.upper(name) + '=';
  // A view and not a copied string, as the answer points into the environment. It holds until set
  // changes the list; an unknown name gives an empty view.
  for (const std::string_view string : environment_) {
    if (string.starts_with(start)) return string.substr(start.size());
  }
  return {};
}

void Shell::fail(std::string_view why) {
  failed_ = true;
  calls::write(dos::kStandardError, std::string(why) + " - " + line_ + "\r\n");
}

void Shell::check(Error error) {
  constexpr std::pair<Error, std::string_view> kTexts[] = {
      {Error::file_not_found, "File not found"},
      {Error::path_not_found, "Path not found"},
      {Error::access_denied, "Access denied"},
      {Error::not_enough_memory, "Not enough memory"},
      {Error::bad_format, "Not a program"},
      {Error::invalid_drive, "Invalid drive"},
      {Error::invalid_parameter, "Invalid parameters"},
      {Error::buffer_too_small, "Line too long"},
      {Error::disk_full, "Disk full"},
  };
  if (!failed(error)) return;
  for (const auto& [known, text] : kTexts) {
    if (known == error) return fail(text);
  }
  fail("DOS error " + std::to_string(u16(error)));
}

}  // namespace pc::shell
