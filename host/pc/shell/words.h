// Taking a command line apart.
#pragma once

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
