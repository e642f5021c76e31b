// What became of an install after it ended, as the files of its workstation's folder tell: which
// later request has taken its backups, and whether they are still there.
#pragma once

#include "server/requests/queue.h"

namespace server {

// A later request that works from an install's backups: a remove, or the promote of a trial.
struct Successor {
  std::string id;
  bool removes;  // or else it promotes
  bool waiting;  // or else it has succeeded
};

// The first that waits or has succeeded. One that failed may have left the backups as they were.
std::optional<Successor> successor_of(const QueuedRequest& install,
                                      const std::vector<QueuedRequest>& requests);

// Whether an install moves a trial product into place.
bool promotes(const Request& install);

// The backup of each selected entry, as "\CMF00001.BK1" in the workstation's folder.
std::vector<std::string> backup_files(const Request& install);

// What unpacking a packed file needs, in kilobytes; nothing when it is no whole packed file. The
// path begins with a backslash and lies in `folder`.
std::optional<u32> unpacked_kilobytes(const std::filesystem::path& folder, const std::string& path);

}  // namespace server
