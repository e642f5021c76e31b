// Host files that DOS takes for one name, such as APP.PKG and app.pkg. The server serves the first
// of them in byte order, which need not be the one that the operator meant, so a request that
// names such a file is refused, and one that waits is shown with them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/requests/queue.h"

namespace server {

// Throws std::runtime_error, naming them, when the DOS `path` within `root` leads through such
// names. `given` is what the operator called the file.
void refuse_twins(const std::filesystem::path& root, const std::string& path,
                  const std::string& given);

// A line for each file in FILESERV that a waiting request names and that has twins there.
std::vector<std::string> twin_lines(const std::filesystem::path& server,
                                    const QueuedRequest& queued);

}  // namespace server
