// DOS file names: where characters begin, upper case, the 8.3 form and wildcards.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_structures.h"

namespace folder {

// The double-byte characters of a code page. A trail byte is never a letter or a separator.
class Charset {
 public:
  struct Range {
    u8 first;
    u8 last;
  };

  // Single-byte characters only.
  Charset() = default;
  // Japan (81), Korea (82), China (86) and Taiwan (88) have lead bytes.
  static Charset of_country(u16 country);

  std::span<const Range> lead_bytes() const { return lead_bytes_; }
  // The length of the first character of a text that is not empty: 1 or 2.
  std::size_t width(std::string_view text) const {
    return lead_bytes_.empty() ? 1 : width_among_lead_bytes(text);
  }
  std::string upper(std::string_view text) const;
  // The pieces between separators, empty ones included.
  std::vector<std::string_view> split(std::string_view path,
                                      std::string_view separators = "\\") const;
  // Whether this is an 8.3 name, in whatever case. "." and ".." are not.
  bool is_name(std::string_view name, bool allow_wildcards = false) const;

 private:
  std::size_t width_among_lead_bytes(std::string_view text) const;

  std::span<const Range> lead_bytes_;
};

bool has_wildcards(std::string_view name);

// "A*.C" becomes "A???????C  ", and back "A???????.C". What does not fit is cut off.
machine::DirectoryName directory_form(std::string_view name);
std::string dotted_form(const machine::DirectoryName& name);

// Both are in upper case. A question mark also matches the blanks that fill a name.
bool matches(const machine::DirectoryName& pattern, const machine::DirectoryName& name);

}  // namespace folder
