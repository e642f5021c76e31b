// Host files for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

namespace fs = std::filesystem;

// An empty folder that is removed, with all that it holds, when the object dies.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Makes the folders above the file as well.
void write_file(const fs::path& path, std::string_view content);
// Empty when there is no such file.
std::string read_file(const fs::path& path);

// The bytes that a text such as "01 00 08 4F" spells.
std::string from_hex(std::string_view digits);

}  // namespace test
