// IF [NOT] EXIST name, IF [NOT] ERRORLEVEL number and IF [NOT] word==word.
#include <charconv>

#include "pc/exec/dos_calls.h"
#include "pc/shell/shell.h"
#include "pc/shell/words.h"

namespace pc::shell {
namespace {

using folder::Result;
using machine::Error;

Result<bool> exists(std::string_view name) {
  const Error error = calls::find(name).error();
  // A server that does not answer has not said that a file is missing.
  if (is_network_failure(error)) return error;
  // Opening also finds a hidden file, and the device in "DIRECTORY\NUL".
  return !failed(error) || calls::File::open(name);
}

Result<bool> reaches(u8 error_level, std::string_view digits) {
  unsigned level = 0;
  const auto [end, error] = std::from_chars(digits.begin(), digits.end(), level);
  if (error != std::errc{} || end != digits.end()) return Error::invalid_parameter;
  return error_level >= level;
}

}  // namespace

// An equals sign separates words as a blank does, so "ERRORLEVEL==1" compares no texts.
Result<bool> Shell::take_condition(std::string_view& text) const {
  const std::string_view word = take_word(text);
  const std::string keyword = charset_.upper(word);
  if (keyword == "EXIST") return exists(take_word(text));
  if (keyword == "ERRORLEVEL") return reaches(error_level_, take_word(text));
  if (skip(text).starts_with("==")) return word == take_word(text);
  if (keyword != "NOT") return Error::invalid_parameter;
  const Result<bool> holds = take_condition(text);
  return holds ? Result<bool>(!*holds) : holds;
}

void Shell::conditional(std::string_view text) {
  const Result<bool> holds = take_condition(text);
  if (!holds) return check(holds.error());
  if (skip(text).empty()) return fail(kSyntaxError);
  if (*holds) execute(text);
}

}  // namespace pc::shell
