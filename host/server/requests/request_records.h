// Which of the logs that the agent keeps on the server tells of a request that has ended.
//
// The records bear times by the workstation's clock, which need not be the server's: a PC whose
// waits take no time runs ahead, and anyone may set a workstation's clock. So a request is placed
// in the message log by order alone. The agent ends each request with a record that names its kind
// and its name, and takes up the next only after that, so a request's records are those after the
// closing record of the request that ended before it, up to its own. The error log has no such
// records: an error report belongs to a request when it bears a time that the request's records in
// the message log span, both by the same clock.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/requests/log_records.h"
#include "server/requests/queue.h"

namespace server {

class RequestRecords {
 public:
  RequestRecords(const Queue& queue, const std::vector<QueuedRequest>& requests);

  // The log that holds a record of `ended`, such as "LOG/ERROR.DAT", the error log first.
  std::optional<std::string_view> log_of(const QueuedRequest& ended) const;
  // Whether the message log, which places each request's records, could be read.
  bool placed() const { return !messages_.lost; }
  // What of the logs could not be read, one line each.
  const std::vector<std::string>& skipped() const { return skipped_; }

 private:
  // The records of a request in the message log, by their places.
  struct Span {
    std::size_t begin, end;
  };

  Log messages_;
  // The times of the error log's records, sorted, in each reading of their dates.
  std::array<std::vector<std::time_t>, 2> report_times_;
  std::map<std::string, Span> spans_;  // by the request's id
  std::vector<std::string> skipped_;
};

}  // namespace server
