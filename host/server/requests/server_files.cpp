#include "server/requests/server_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "folder/descriptor.h"

namespace server {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string because(const char* what) { return what + std::string(" (") + strerror(errno) + ')'; }

// The open file, or none with `file.found` and `file.skipped` saying why.
folder::Descriptor open_regular(const std::filesystem::path& path, ServerFile& file) {
  // A pipe opened so answers at once, and a link is not followed, not even to a regular file:
  // the server shows no link to a workstation, so none holds what an agent wrote.
  folder::Descriptor opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  file.found = opened || errno != ENOENT;
  struct stat status {};
  if (!opened) {
    if (file.found) {
      file.skipped = errno == ELOOP ? "is a symbolic link, so it was not read"
                                    : because("could not be opened");
    }
  } else if (fstat(opened.get(), &status) != 0) {
    file.skipped = because("could not be looked at");
  } else if (!S_ISREG(status.st_mode)) {
    file.skipped = "is no regular file, so it was not read";
  } else {
    return opened;
  }
  file.lost = file.found;
  return {};
}

// Reads up to `most` bytes into `into`, in pieces; answers how many, or -1.
ssize_t read_some(int descriptor, char* into, std::size_t most) {
  ssize_t count;
  do {
    count = read(descriptor, into, most);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace

ServerFile read_server_file(const std::filesystem::path& path, std::size_t most) {
  ServerFile file;
  const folder::Descriptor opened = open_regular(path, file);
  if (!opened) return file;
  std::array<char, kChunk> chunk;
  while (true) {
    const ssize_t count =
        read_some(opened.get(), chunk.data(), std::min(chunk.size(), most + 1 - file.bytes.size()));
    if (count < 0) {
      file.skipped = because("could not be read to its end");
      file.lost = true;
      return file;
    }
    if (count == 0) return file;
    file.bytes.append(chunk.data(), count);
    if (file.bytes.size() > most) {
      file.bytes.resize(most);
      file.skipped = "is larger than " + std::to_string(most) + " bytes, whose rest was not read";
      return file;
    }
  }
}

ServerFile read_server_lines(const std::filesystem::path& path, std::size_t longest,
                             const std::function<void(std::string_view)>& take) {
  ServerFile file;
  const folder::Descriptor opened = open_regular(path, file);
  if (!opened) return file;
  std::array<char, kChunk> chunk;
  std::string line;
  bool cutting = false;  // past the bytes of a long line that it keeps
  std::size_t cut = 0;
  while (true) {
    const ssize_t count = read_some(opened.get(), chunk.data(), chunk.size());
    if (count < 0) {
      file.skipped = because("could not be read to its end");
      file.lost = true;
      break;
    }
    if (count == 0) break;
    for (std::string_view rest(chunk.data(), count); !rest.empty();) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      if (!cutting) {
        const std::size_t room = longest - line.size();
        line.append(rest.substr(0, std::min(end, room)));
        if (end > room) {
          cutting = true;
          ++cut;
        }
      }
      if (end == rest.size()) break;
      take(line);
      line.clear();
      cutting = false;
      rest.remove_prefix(end + 1);
    }
  }
  if (!line.empty()) take(line);
  if (cut != 0 && file.skipped.empty()) {
    file.skipped = "has " + std::to_string(cut) + (cut == 1 ? " line" : " lines") +
                   " longer than " + std::to_string(longest) + " bytes, whose rest was not read";
  }
  return file;
}

}  // namespace server
