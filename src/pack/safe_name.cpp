#include "pack/safe_name.h"

#include <algorithm>

namespace pack {
namespace {

// Some versions of DOS drop blanks and further dots from a part, so ".. " and "..." count too.
bool leads_upward(std::string_view part) {
  return part.find_first_not_of(". ") == std::string_view::npos &&
         std::count(part.begin(), part.end(), '.') >= 2;
}

}  // namespace

// The path is read as bytes, so the answer holds under any country's lead bytes, the server's
// included. Of the characters that matter only the backslash can be a trail byte, and splitting
// there refuses nothing but names that end in two dots, which DOS cannot hold anyway.
bool is_safe_name(std::string_view path) {
  if (path.find_first_of(":*?") != std::string_view::npos) return false;
  while (!path.empty()) {
    const std::string_view part = path.substr(0, path.find_first_of("\\/"));
    if (leads_upward(part)) return false;
    path.remove_prefix(std::min(part.size() + 1, path.size()));
  }
  return true;
}

}  // namespace pack
