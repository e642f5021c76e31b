#include "server/requests/request_records.h"

#include <algorithm>
#include <limits>
#include <set>

#include "control/closing_messages.h"

namespace server {
namespace {

using platform::Message;

constexpr std::string_view kMessageLog = "LOG/MESSAGE.DAT";
constexpr std::string_view kErrorLog = "LOG/ERROR.DAT";

// The agent logs an error report just before or just after the message that tells of it, which
// may fall in another second.
constexpr std::time_t kReportDelay = 1;

// The record that a request ended with is known by its message, and by the request's name in it.
using Closing = std::pair<Message, std::string>;

std::optional<Closing> closing_of(const QueuedRequest& queued) {
  if (queued.stage != Stage::ended || !queued.request) return std::nullopt;
  const control::RequestHeader& header = queued.request->header;
  const auto kind = header.kind.kind();
  if (!kind) return std::nullopt;
  const control::ClosingMessages& closing = control::closing_messages(*kind);
  return Closing{header.state.failed ? closing.failure : closing.success,
                 closing.named ? joined_name(header.name) : ""};
}

bool is_named(Message message) {
  return std::ranges::any_of(control::kClosingMessages, [&](const auto& row) {
    return row.named && (row.success == message || row.failure == message);
  });
}

// The words of a text, without the signs that a sentence puts around a name.
std::vector<std::string_view> words_of(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  constexpr std::string_view kLeading = "\"'(";
  constexpr std::string_view kTrailing = ".,;:!?\"')";
  std::vector<std::string_view> words;
  for (std::size_t at = text.find_first_not_of(kBlanks); at != text.npos;
       at = text.find_first_not_of(kBlanks, at)) {
    const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    std::string_view word = text.substr(at, end - at);
    while (!word.empty() && kLeading.find(word.front()) != kLeading.npos) word.remove_prefix(1);
    while (!word.empty() && kTrailing.find(word.back()) != kTrailing.npos) word.remove_suffix(1);
    words.push_back(word);
    at = end;
  }
  return words;
}

// In the order in which they ended; requests that ended in one moment, by their numbers.
std::vector<const QueuedRequest*> by_end(const std::vector<QueuedRequest>& requests) {
  std::vector<const QueuedRequest*> ended;
  for (const QueuedRequest& queued : requests) {
    if (queued.stage != Stage::waiting) ended.push_back(&queued);
  }
  std::ranges::stable_sort(ended, {}, &QueuedRequest::changed);
  return ended;
}

}  // namespace

RequestRecords::RequestRecords(const Queue& queue, const std::vector<QueuedRequest>& requests)
    : messages_(read_log(queue.folder() / kMessageLog)) {
  const Log errors = read_log(queue.folder() / kErrorLog);
  for (const auto& [log, name] :
       {std::pair<const Log*, std::string_view>(&messages_, kMessageLog), {&errors, kErrorLog}}) {
    if (!log->skipped.empty()) skipped_.push_back(std::string(name) + ' ' + log->skipped);
  }
  for (std::size_t reading = 0; reading < report_times_.size(); ++reading) {
    for (const LogRecord& report : errors.records)
      report_times_[reading].push_back(report.times[reading]);
    std::ranges::sort(report_times_[reading]);
  }

  const std::vector<const QueuedRequest*> ended = by_end(requests);
  std::set<std::string> names;
  for (const QueuedRequest* queued : ended) {
    if (const auto closing = closing_of(*queued)) names.insert(closing->second);
  }
  // Where each closing record lies, by what it names.
  std::map<Closing, std::vector<std::size_t>> closings;
  for (std::size_t at = 0; at < messages_.records.size(); ++at) {
    const LogRecord& record = messages_.records[at];
    if (record.text.empty()) continue;
    if (!is_named(*record.message)) {
      closings[{*record.message, ""}].push_back(at);
      continue;
    }
    for (const std::string_view word : words_of(record.text)) {
      if (!names.contains(std::string(word))) continue;
      std::vector<std::size_t>& places = closings[{*record.message, std::string(word)}];
      if (places.empty() || places.back() != at) places.push_back(at);
    }
  }

  // From the newest back, each takes the latest closing record that names it before the one that
  // the request after it took: a log begun afresh has lost the oldest.
  std::vector<std::optional<std::size_t>> closed(ended.size());
  std::size_t before = messages_.records.size();
  for (std::size_t i = ended.size(); i-- > 0;) {
    const auto closing = closing_of(*ended[i]);
    const auto found = closing ? closings.find(*closing) : closings.end();
    if (found == closings.end()) continue;
    const std::vector<std::size_t>& places = found->second;
    const auto later = std::ranges::lower_bound(places, before);
    if (later == places.begin()) continue;
    before = *std::prev(later);
    closed[i] = before;
  }

  // A request that left no closing record, as one given up, runs up to the next that did.
  std::vector<Span> spans(ended.size(), Span{0, messages_.records.size()});
  for (std::size_t i = 0, begin = 0; i < ended.size(); ++i) {
    spans[i].begin = begin;
    if (closed[i]) begin = *closed[i] + 1;
  }
  for (std::size_t i = ended.size(), end = messages_.records.size(); i-- > 0;) {
    spans[i].end = closed[i] ? *closed[i] + 1 : end;
    if (closed[i]) end = *closed[i];
  }
  for (std::size_t i = 0; i < ended.size(); ++i) spans_[ended[i]->id] = spans[i];
}

std::optional<std::string_view> RequestRecords::log_of(const QueuedRequest& ended) const {
  const auto found = spans_.find(ended.id);
  if (found == spans_.end() || found->second.begin >= found->second.end) return std::nullopt;
  const Span& span = found->second;
  // Both readings of the dates, should the country leave their order open.
  std::array<std::time_t, 2> first{}, last{};
  first.fill(std::numeric_limits<std::time_t>::max());
  last.fill(std::numeric_limits<std::time_t>::min());
  for (std::size_t at = span.begin; at < span.end; ++at) {
    for (std::size_t reading = 0; reading < first.size(); ++reading) {
      const std::time_t time = messages_.records[at].times[reading];
      first[reading] = std::min(first[reading], time);
      last[reading] = std::max(last[reading], time);
    }
  }
  for (std::size_t reading = 0; reading < first.size(); ++reading) {
    const std::vector<std::time_t>& reports = report_times_[reading];
    const auto next = std::ranges::lower_bound(reports, first[reading] - kReportDelay);
    if (next != reports.end() && *next <= last[reading] + kReportDelay) return kErrorLog;
  }
  return kMessageLog;
}

}  // namespace server
