// Finding and starting programs, and going through batch files.

#include "pc/dos/open_files.h"
#include "pc/dos/programs.h"
#include "pc/exec/dos_calls.h"
#include "pc/scoped_value.h"
#include "pc/shell/file_commands.h"
#include "pc/shell/shell.h"
#include "pc/shell/words.h"

namespace pc::shell {
namespace {

using folder::Result;

constexpr std::string_view kExtensions[] = {".COM", ".EXE", ".BAT"};
constexpr std::size_t kLargestBatch = 0x100000;
constexpr std::size_t kLongestLine = 1024;
constexpr std::size_t kLabelLength = 8;  // what follows does not count
constexpr int kDeepestCall = 64;

Result<std::string> read_text(std::string_view path) {
  const Result<calls::File> file = calls::File::open(path);
  if (!file) return file.error();
  const Result<std::string> text = file->read(kLargestBatch);
  if (!text) return text.error();
  if (text->size() == kLargestBatch) return machine::Error::not_enough_memory;
  return text->substr(0, text->find(calls::kEndOfText));
}

// The handles that hold a redirection would leave the program fewer than its twenty.
Result<u16> execute_with_standard_handles(std::string_view path, std::string_view tail,
                                          const std::vector<std::string>& environment) {
  constexpr std::size_t kStandardHandles = 5;
  using Others = std::array<u8, sizeof(machine::Psp::handles) - kStandardHandles>;
  const machine::FarPtr table = dos::psp_at(calls::current_psp()).handle_table;
  Others none;
  none.fill(dos::OpenFiles::kUnused);
  const ScopedValue hidden(machine::at<Others>(table + kStandardHandles), none);
  return calls::execute(path, tail, environment);
}

}  // namespace

// The file that a command means, in the current directory or along PATH; empty when there is none.
std::string Shell::locate(std::string_view name) const {
  std::string upper = charset_.upper(name);
  const std::string_view last = last_name(charset_, upper);
  if (last == kFileName) return upper;
  if (upper + ".COM" == kFileName) return std::string(kFileName);
  if (folder::has_wildcards(upper)) return {};

  std::vector<std::string_view> directories;
  if (last == upper) directories = charset_.split(variable("PATH"), ";");
  directories.insert(directories.begin(), "");
  const bool has_extension = last.find('.') != std::string_view::npos;
  for (const std::string_view directory : directories) {
    for (const std::string_view extension : kExtensions) {
      std::string path = joined(charset_, directory, upper).append(has_extension ? "" : extension);
      if (path.ends_with(extension) && calls::File::open(path)) return path;
    }
  }
  return {};
}

void Shell::start(std::string_view command, bool call) {
  std::string_view tail = command;
  const std::string_view name = take_word(tail, " \t,;=/");
  const std::string path = locate(name);
  if (path.empty()) return fail("Bad command or file name");
  if (path.ends_with(".BAT")) {
    std::vector<std::string> arguments = words_of(tail);
    arguments.emplace(arguments.begin(), name);
    return start_batch(path, std::move(arguments), call);
  }

  const Result<u16> ending = execute_with_standard_handles(path, tail, environment_);
  if (!ending) return check(ending.error());
  const auto cause = dos::Exit::Cause{machine::high(*ending)};
  error_level_ = machine::low(*ending);
  failed_ |= cause != dos::Exit::Cause::normal;
  if (cause == dos::Exit::Cause::break_key) stop();
}

void Shell::start_batch(const std::string& path, std::vector<std::string> arguments, bool call) {
  const Result<std::string> text = read_text(path);
  if (!text) return check(text.error());
  Batch batch{std::move(arguments)};
  for (const std::string_view line : folder::Charset().split(*text, "\r\n")) {
    batch.lines.emplace_back(skip(line));
  }
  if (batch_ != nullptr && !call) {  // without CALL there is no way back
    *batch_ = std::move(batch);
  } else if (depth_ == kDeepestCall) {
    fail("Batch files nested too deeply");
    stop();
  } else {
    run_batch(batch);
  }
}

void Shell::run_batch(Batch& batch) {
  const ScopedValue current(batch_, &batch);
  const ScopedValue deeper(depth_, depth_ + 1);
  // A called batch file may turn ECHO on or off for itself; its caller goes on as it was.
  const ScopedValue echo(echo_, echo_);
  while (batch.next < batch.lines.size() && !stopped_) {
    calls::check_for_break();
    const std::string line(
        skip(substituted(batch.lines[batch.next++], batch.arguments,
                         [this](std::string_view name) { return std::string(variable(name)); })));
    if (line.empty() || line.starts_with(':')) continue;
    line_ = skip(line, "@");
    if (echo_ && !line.starts_with('@')) {
      const Result<std::string> directory = calls::current_directory(0);
      calls::write(dos::kStandardOutput, (directory ? *directory : "") + '>' + line + "\r\n");
    }
    line.size() > kLongestLine ? check(machine::Error::buffer_too_small) : execute(skip(line, "@"));
  }
}

void Shell::go_to(std::string_view text) {
  if (batch_ == nullptr) return;
  const auto label_in = [this](std::string_view line) {
    line = skip(line, " \t:");
    return charset_.upper(take_word(line).substr(0, kLabelLength));
  };
  const std::string label = label_in(text);
  for (batch_->next = 0; batch_->next < batch_->lines.size(); ++batch_->next) {
    const std::string& line = batch_->lines[batch_->next];
    if (line.starts_with(':') && label_in(line) == label) return;
  }
  fail("Label not found");
}

}  // namespace pc::shell
