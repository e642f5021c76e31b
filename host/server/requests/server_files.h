// Reading what the agents write into the server's folder: request files, their END and ERR copies,
// the checkpoint and the logs. A workstation can write any bytes there, up to its quota, and
// anyone on the host can put a pipe, a device or a link in a file's place. So a file is read only
// when it is a regular file itself, it is opened without waiting for a writer, and no more of it
// is held at once than the caller bounds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace server {

struct ServerFile {
  bool found = false;  // false when there is no such file, which is no fault
  std::string bytes;
  // What was not read, in words that follow the file's name, such as "is no regular file, so it
  // was not read". Empty when all of it was.
  std::string skipped;
  // Whether any of it is unknown, as when it is no regular file or could not be read to its end;
  // not so of what the caller's bounds passed over.
  bool lost = false;
};

// The first `most` bytes of the file.
ServerFile read_server_file(const std::filesystem::path& file, std::size_t most);

// Gives each line of the file, without its line end, in order; a line longer than `longest` is
// given cut to that length. `bytes` of the answer stays empty.
ServerFile read_server_lines(const std::filesystem::path& file, std::size_t longest,
                             const std::function<void(std::string_view line)>& take);

}  // namespace server
