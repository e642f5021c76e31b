// The command interpreter, for "/C command" and batch files. It asks no questions.
//
// It knows CALL, CD, COPY, DEL, ECHO, EXIT, GOTO, IF, MD, RD, REM, REN, SET and TYPE, a change of
// drive, and <, > and >>. Any other word is taken for a program.
//
// Its exit code is that of the last program that it ran. Where that is 0 although a command was
// unknown or failed, it is 1.
#pragma once

#include <string>
#include <vector>

#include "folder/names.h"
#include "folder/result.h"

namespace pc::shell {

constexpr std::string_view kFileName = "COMMAND.COM";

class Shell {
 public:
  Shell(const folder::Charset& charset, std::vector<std::string> environment)
      : charset_(charset), environment_(std::move(environment)) {}

  // Carries out a command tail, as the current program, and answers the exit code.
  u8 run(std::string_view tail);

 private:
  static constexpr std::string_view kSyntaxError = "Syntax error";

  struct Batch {
    std::vector<std::string> arguments;  // %0 to %9
    std::vector<std::string> lines;
    std::size_t next = 0;
  };

  void execute(std::string_view line);
  void execute_plain(std::string_view command);
  void start(std::string_view command, bool call);
  void start_batch(const std::string& path, std::vector<std::string> arguments, bool call);
  void run_batch(Batch& batch);
  std::string locate(std::string_view name) const;
  std::string_view variable(std::string_view name) const;

  void echo(std::string_view text);
  void set(std::string_view text);
  folder::Result<bool> take_condition(std::string_view& text) const;
  void conditional(std::string_view text);
  void go_to(std::string_view text);
  // Ends every batch file that is being read.
  void stop() { stopped_ = true; }

  // Reports the line that is being carried out as failed.
  void fail(std::string_view why);
  void check(machine::Error error);

  const folder::Charset& charset_;
  std::vector<std::string> environment_;
  Batch* batch_ = nullptr;
  std::string line_;
  int depth_ = 0;
  bool echo_ = true;
  bool failed_ = false;
  bool stopped_ = false;
  u8 error_level_ = 0;
};

}  // namespace pc::shell
