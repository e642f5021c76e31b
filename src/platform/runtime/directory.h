// Directories and the names in them. Each call answers the DOS error; names are not checked
// for 8.3.
#pragma once

#include <string>
#include <string_view>

#include "platform/calls/files.h"

namespace platform {

// As search attributes: every file and directory.
constexpr u16 kAnyEntry = machine::attribute::kReadOnly | machine::attribute::kHidden |
                          machine::attribute::kSystem | machine::attribute::kDirectory;

struct Entry {
  std::string name;
  u8 attributes = 0;
  machine::FileTime time;
  u32 size = 0;

  bool is_directory() const { return attributes & machine::attribute::kDirectory; }
  bool is_device() const { return attributes & machine::attribute::kDevice; }
  bool is_read_only() const { return attributes & machine::attribute::kReadOnly; }
  bool is_dot() const { return name == "." || name == ".."; }
};

// A search with a find record of its own, so that any number can be open:
//
//   Search search(join_path(directory, "*.*"), kAnyEntry);
//   while (const auto entry = search.next()) ...
//   if (search.broke_off()) return search.error();
//
// One that is dropped early runs to its end, which is how a server learns that it is over.
class Search {
 public:
  Search(std::string_view pattern, u16 attributes) : pattern_(pattern), attributes_(attributes) {}
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search();

  std::optional<Entry> next();
  // What ended the search; none until then.
  Error error() const { return error_; }
  // Whether that was anything but the end of the matches.
  bool broke_off() const {
    return failed(error_) && error_ != Error::no_more_files && error_ != Error::file_not_found;
  }

 private:
  std::string pattern_;
  u16 attributes_;
  bool started_ = false;
  machine::FindData data_{};
  Error error_ = Error::none;
};

// The first file or directory that `path` matches. A root directory is no entry, and is not found.
Result<Entry> FindStat(std::string_view path);
// Whether DOS can tell the attributes of a file or directory of that name.
bool exists(std::string_view path);

Error remove_file(std::string_view path);
// Within one drive; it replaces nothing.
Error rename_file(std::string_view from, std::string_view to);
Error make_directory(std::string_view path);
Error remove_directory(std::string_view path);
Error change_directory(std::string_view path);
// As "C:\" or "C:\DIR"; without a letter, that of the current drive.
Result<std::string> current_directory(char drive = '\0');

}  // namespace platform
