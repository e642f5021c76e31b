#include "control/pack_outcome.h"

#include "dbcs/text.h"

namespace control {
using namespace platform;
namespace {

using machine::Error;
using pack::Reason;

// What a message or an error record shows of the path.
enum class Shown { nothing, drive, path };

struct Row {
  std::optional<Error> system_error;
  std::optional<Reason> reason;
  Pair pair;
  Message message;
  Shown shown = Shown::nothing;
};

constexpr auto kAny = std::nullopt;

// The severe rows get an error record. The reasons without a name are none that the service gives:
// the mapping is defined with them all the same, so they keep their rows, whose record shows no
// path.
// clang-format off
constexpr Row kRows[] = {
    // system error                 reason                     pair           message
    {Error::not_ready,              kAny,                      kNotReady,     Message::drive_not_ready,   Shown::drive},
    {Error::network_path_not_found, kAny,                      kNetworkError, Message::server_lost},
    {Error::network_access_denied,  kAny,                      kNetworkError, Message::server_denied_access},
    {kAny,                          Reason{1},                 kSevere,       Message::unexpected_error},
    {kAny,                          Reason{3},                 kSevere,       Message::unexpected_error},
    {kAny,                          Reason::bad_request,       kSevere,       Message::unexpected_error},
    {kAny,                          Reason{15},                kSevere,       Message::unexpected_error},
    {kAny,                          Reason::no_memory,         kSevere,       Message::unexpected_error},
    {kAny,                          Reason{22},                kSevere,       Message::unexpected_error},
    {kAny,                          Reason::not_found,         kFailed,       Message::package_not_found, Shown::path},
    {kAny,                          Reason::missing,           kFailed,       Message::package_not_found, Shown::path},
    {kAny,                          Reason::file_error,        kIoFailure,    Message::file_error},
    {kAny,                          Reason::write_failed,      kIoFailure,    Message::file_error},
    {kAny,                          Reason::close_failed,      kIoFailure,    Message::file_error},
    {kAny,                          Reason::record_unreadable, kIoFailure,    Message::file_error},
    {kAny,                          kAny,                      kSevere,       Message::unexpected_error,  Shown::path},
};
// clang-format on

std::string_view part_of(std::string_view path, Shown shown) {
  if (shown == Shown::nothing || path.empty()) return {};
  return shown == Shown::drive ? dbcs::character_at(path, 0) : path;
}

}  // namespace

Pair MapQuery2Result(const pack::Failure& failure, std::string_view path, std::string_view module) {
  const Row& row = *std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) {
    return r.system_error.value_or(failure.system_error) == failure.system_error &&
           r.reason.value_or(failure.reason) == failure.reason;
  });
  const std::string_view text = part_of(path, row.shown);
  if (row.pair == kSevere) {
    LogMessage(row.message);
    LogError("qxlaccuy", module, "Query2", text, {kSevere, failure.system_error});
  } else {
    LogMessage(row.message, text);
  }
  return row.pair;
}

}  // namespace control
