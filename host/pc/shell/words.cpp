/*
 * Cuts command lines up for the shell and fills in their % marks. The cutting starts from skip and
 * take_word, whose views point into the caller's text, which must therefore outlive them; the
 * other functions return strings of their own. take_word also moves the caller's view on, so
 * calling it in a loop walks through the line.
 */
#include "pc/shell/words.h"

#include <cctype>

#include "machine/bytes.h"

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

std::string substituted(std::string_view line, std::span<const std::string> arguments,
                        const std::function<std::string(std::string_view)>& variable) {
  std::string result;
  for (std::size_t mark = line.find('%'); mark < line.size(); mark = line.find('%')) {
    result += line.substr(0, mark);
    line.remove_prefix(mark + 1);
    const std::size_t end = line.find('%');
    if (!line.empty() && std::isdigit(u8(line.front()))) {
      const std::size_t number = line.front() - '0';
      if (number < arguments.size()) result += arguments[number];
      line.remove_prefix(1);
    } else if (end != std::string_view::npos) {
      // Two signs in a row have nothing between them, so end is 0 and one sign is kept. A sign
      // without a partner is dropped: 50% off becomes 50 off.
      result += end == 0 ? "%" : variable(line.substr(0, end));
      line.remove_prefix(end + 1);
    }
  }
  return result.append(line);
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
    // Separators before the name are skipped, and a further < or > ends it: SORT <A>B reads A and
    // writes B. When a sign is repeated, the last name counts.
    name = take_word(line, " \t<>");
    result.malformed |= name.empty();
  }
  return result;
}

}  // namespace pc::shell
