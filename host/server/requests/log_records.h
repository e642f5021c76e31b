// The records of the logs that the agent keeps in a workstation's folder on the server, by their
// times. Each record begins with a line that gives the time and the date by the workstation's
// clock, as its country writes them.
#pragma once

#include <ctime>
#include <filesystem>

namespace server {

// Whether a record of the log bears a time from `first` to `last`, both in whole seconds, read in
// the host's local time. A date whose order the record leaves open, such as 01-04-2027, counts in
// either order. False when there is no such log.
bool holds_record_between(const std::filesystem::path& log, std::time_t first, std::time_t last);

}  // namespace server
