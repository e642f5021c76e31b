/*
 * Gives tests a scratch folder on the host, file reads and writes that keep bytes as they are, and
 * bytes spelt in hex.
 */
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

TempFolder::TempFolder() {
  std::string name = fs::temp_directory_path() / "skvr-XXXXXX";
  // mkdtemp puts the real letters over the X's in place, so from here on `name` is the folder's
  // path.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
  path_ = name;
}

TempFolder::~TempFolder() {
  // With an error code to fill, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  // The flush brings out a write error while the stream's state can still be tested.
  if (!(std::ofstream(path, std::ios::binary) << content << std::flush)) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string read_file(const fs::path& path) {
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  return content.str();
}

std::string from_hex(std::string_view digits) {
  std::istringstream in{std::string(digits)};
  std::string bytes;
  for (unsigned byte = 0; in >> std::hex >> byte;) bytes += char(byte);
  return bytes;
}

}  // namespace test
