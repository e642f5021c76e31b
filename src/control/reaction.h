// How a module answers the outcome of a call: a table with one row for each outcome.
//
//   constexpr Reaction kUnpackFailures[] = {
//       // outcome      step pair   message                    alert                          also
//       {kNotPacked,    kFailed,    Message::bad_package,      kCannotProceed.naming_entry()},
//       {kSessionEnded, kPostponed, Message::server_lost,      kResourceExhausted},
//       {kAnythingElse, kSevere,    Message::unexpected_error, kNone, kRecord},
//   };
//   return react(kUnpackFailures, outcome, {.anchor = anchor, .entry = &entry, .record = ...});
//
// The first row that matches counts. Reports go out under the current component (Anchor::enter).
#pragma once

#include <functional>
#include <span>

#include "control/anchor.h"

namespace control {

// The outcomes that a row is for: a pair, or a pair with one auxiliary word.
struct Outcomes {
  constexpr Outcomes() = default;
  constexpr Outcomes(Pair pair) : primary(pair.primary), secondary(pair.secondary) {}
  constexpr Outcomes(Pair pair, machine::Error error) : Outcomes(pair) { auxiliary = u16(error); }

  constexpr bool include(Triple outcome) const {
    const auto fits = [](int wanted, u16 value) { return wanted == kAny || wanted == value; };
    return fits(primary, outcome.pair.primary) && fits(secondary, outcome.pair.secondary) &&
           fits(auxiliary, outcome.auxiliary);
  }

  static constexpr int kAny = -1;
  int primary = kAny, secondary = kAny, auxiliary = kAny;
};

constexpr Outcomes any_of(u16 severity) {
  Outcomes all;
  all.primary = severity;
  return all;
}
constexpr Outcomes kAnythingElse{};

// The three network errors that nearly every table tells apart.
constexpr Outcomes kSessionEnded{platform::kNetworkError, machine::Error::network_path_not_found};
constexpr Outcomes kSessionGone{platform::kNetworkError, machine::Error::network_access_denied};
constexpr Outcomes kNetworkFault{platform::kNetworkError, machine::Error::unexpected_network_error};

constexpr Message kNoMessage{};
// As a step pair: the outcome's primary in both words.
constexpr Pair kPrimaryTwice{0xFFFF, 0xFFFF};

enum Also : u8 {
  kNothingMore,
  kRecord,       // an error record follows the message
  kRecordFirst,  // or goes before it
  kFailRequest,  // the request is marked as failed
};

struct Reaction {
  Outcomes when;
  Pair step;
  Message message = kNoMessage;
  Alert alert{};
  Also also = kNothingMore;
};

// What becomes of the step pair when a report cannot be logged. A postponement always stands, since
// a lost server takes its logs with it.
enum class IfUnlogged {
  carry_on,
  severe,               // the primary becomes 20
  postpone_for_server,  // likewise, but kPostponed when only the server's log has failed
};

// What a table leaves to its module.
struct Reporter {
  Anchor& anchor;
  const Entry* entry = nullptr;  // the one in hand, for alerts that name it
  std::function<std::vector<platform::Insert>(Message)> inserts{};  // unset: no message has any
  std::function<void()> record{};                                   // posts the error record
  IfUnlogged if_unlogged = IfUnlogged::carry_on;
};

// Null when no row matches.
const Reaction* find_reaction(std::span<const Reaction> table, Triple outcome);

// Carries the row out and answers its step pair.
Pair react(const Reaction& row, Triple outcome, const Reporter& reporter);
// The same for the row that matches. Without one, kOk stays kOk and all else is kSevere, silently.
Pair react(std::span<const Reaction> table, Triple outcome, const Reporter& reporter);

}  // namespace control
