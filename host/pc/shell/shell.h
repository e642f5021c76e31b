// The command interpreter, for "/C command" and batch files. It asks no questions.
//
// Its exit code is that of the last program that it ran. Where that is 0 although a command was
// unknown or failed, it is 1.
#pragma once

#include <string>
#include <vector>

#include "folder/names.h"
#include "machine/errors.h"

namespace pc::shell {

constexpr std::string_view kFileName = "COMMAND.COM";

class Shell {
 public:
  Shell(const folder::Charset& charset, std::vector<std::string> environment)
      : charset_(charset), environment_(std::move(environment)) {}

  // Carries out a command tail, as the current program, and answers the exit code.
  u8 run(std::string_view tail);

 private:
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
  std::string substituted(std::string_view line, const Batch& batch) const;
  std::string locate(std::string_view name) const;
  std::string_view variable(std::string_view name) const;

  void echo(std::string_view text);
  void set(std::string_view text);
  void conditional(std::string_view text);
  void go_to(std::string_view text);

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
  bool broken_off_ = false;
  u8 error_level_ = 0;
};

}  // namespace pc::shell
