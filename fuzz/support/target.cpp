/*
 * Takes bytes, words and marked pieces from the front of an input, puts pieces together again, and
 * ends the process on a finding.
 */
#include "support/target.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void finding(const std::string& what) {
  std::fprintf(stderr, "ERROR: %s\n", what.c_str());
  std::abort();
}

std::string_view take(std::string_view& input, std::size_t count) {
  // substr stops at the end of the input, so a count that is too large, even npos, takes what is
  // left.
  const std::string_view front = input.substr(0, count);
  input.remove_prefix(front.size());
  return front;
}

u8 take_byte(std::string_view& input) { return input.empty() ? 0 : take(input, 1)[0]; }

u16 take_word(std::string_view& input) {
  // The low byte comes first: 0x34, 0x12 gives 0x1234.
  const u8 low = take_byte(input);
  return low | take_byte(input) << 8;
}

std::string_view take_piece(std::string_view& input) {
  // Without a mark the rest is the piece, and the next line then takes nothing.
  const std::string_view piece = take(input, input.find(kMark));
  take(input, kMark.size());
  return piece;
}

std::string join(const std::vector<std::string>& pieces) {
  std::string input;
  for (const std::string& piece : pieces) input.append(piece).append(kMark);
  return input;
}

}  // namespace fuzz
