#include "pc/shell/words.h"

namespace pc::shell {

std::string_view skip(std::string_view text, std::string_view characters) {
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view take_word(std::string_view& text, std::string_view ends) {
  text = skip(text, kSeparators);
  const std::string_view word = text.substr(0, text.find_first_of(ends));
  text.remove_prefix(word.size());
  return word;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  while (!(text = skip(text, kSeparators)).empty()) words.emplace_back(take_word(text));
  return words;
}

Redirected split_redirections(std::string_view line) {
  Redirected result;
  bool quoted = false;
  while (!line.empty()) {
    const char character = line.front();
    line.remove_prefix(1);
    if (character == '"') quoted = !quoted;
    if (quoted || (character != '<' && character != '>')) {
      result.command += character;
      continue;
    }
    if (character == '>') {
      result.append = line.starts_with('>');
      line.remove_prefix(result.append ? 1 : 0);
    }
    std::string& name = character == '>' ? result.output : result.input;
    name = take_word(line, " \t<>");
    result.malformed |= name.empty();
  }
  return result;
}

}  // namespace pc::shell
