// Taking a command line apart.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc::shell {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kSeparators = " \t,;=";

std::string_view skip(std::string_view text, std::string_view characters = kBlanks);
// Takes the first word off `text`, which then begins with the character that ended the word.
std::string_view take_word(std::string_view& text, std::string_view ends = kSeparators);
std::vector<std::string> words_of(std::string_view text);

// The line as it is carried out: %0 to %9 are the arguments, %NAME% is the variable's value and %%
// is a percent sign.
std::string substituted(std::string_view line, std::span<const std::string> arguments,
                        const std::function<std::string(std::string_view)>& variable);

// A command, and the files that its "<", ">" and ">>" name.
struct Redirected {
  std::string command;
  std::string input;
  std::string output;
  bool append = false;
  bool malformed = false;
};
Redirected split_redirections(std::string_view line);

}  // namespace pc::shell
