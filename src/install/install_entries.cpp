// The install step: unpacks each selected entry into its target, or moves it there from its trial
// directory. Both can be repeated, so a resumed step starts again with the first entry.
#include "control/reaction.h"
#include "install/entries.h"
#include "install/package_client.h"
#include "install/steps.h"
#include "install/trial_product.h"
#include "platform/runtime/text.h"

namespace install {
using namespace control;
using namespace control::alert;
using namespace platform;
namespace {

// The service found no packed file, yet no system error came with it. Its row stands above the
// plain kBadPackedFile row, which takes the same pair with an error; the narrower row has to stay
// first, and kAnythingElse last.
constexpr Outcomes kFileInTheWay{kBadPackedFile, machine::Error::none};

// clang-format off
constexpr Reaction kUnpackOutcomes[] = {
    // outcome       step pair   message                        alert
    {kOk,            kOk},
    {kNotPacked,     kFailed,    Message::bad_package,          kCannotProceed.naming_entry()},
    {kNotFound,      kFailed,    Message::bad_package,          kCannotProceed.naming_entry()},
    {kFailed,        kFailed,    Message::unpack_failed,        kDiskError},
    {kAlreadyExists, kFailed,    Message::target_unusable,      kResourceExhausted},
    {kFileInTheWay,  kFailed,    Message::package_missing,      kFileUnavailable.naming_entry()},
    {kBadPackedFile, kFailed,    Message::package_not_found,    kBadFile.naming_entry()},
    {kExhausted,     kFailed,    Message::disk_full,            kResourceExhausted},
    {kBadTarget,     kFailed,    Message::bad_file_name,        kCannotProceed.naming_entry()},
    {kSessionEnded,  kPostponed, Message::server_lost,          kResourceExhausted},
    {kSessionGone,   kPostponed, Message::server_denied_access, kResourceExhausted},
    {kNetworkFault,  kSevere,    Message::network_error,        kResourceExhausted},
    {kNetworkError,  kSevere,    Message::unexpected_error,     kResourceExhausted, kRecord},
    {kAccessDenied,  kFailed,    Message::file_in_use,          kFileUnavailable.naming_entry()},
    {kTargetRefused, kFailed,    Message::file_in_use,          kFileUnavailable.naming_entry()},
    {kAnythingElse,  kSevere,    Message::unexpected_error,     kNone, kRecord},
};
// clang-format on

// With none, the change file's own default target holds.
std::string install_target(const KindArea& kind, const Entry& entry) {
  // The side decides first: for a file-server install the local target is not looked at, even when
  // one is given.
  if (kind.target_side == TargetSide::file_server)
    return target_in(entry.file_server_target.whole());
  // The processor's begin() turns implied into given, so both arrive here as given.
  if (kind.local_target == LocalTarget::given) return target_in(entry.local_target.whole());
  return {};
}

// The number and order of the inserts belong to the message: bad_file_name takes the change file
// and then the drive, target_unusable the drive alone. A message added to kUnpackOutcomes needs a
// case here if its text has inserts, since the default gives none.
std::vector<Insert> inserts_of(Message message, const Entry& entry, std::string_view target) {
  const Insert name = Insert::name_parts(entry.name.whole());
  const Insert change_file = Insert::word(entry.change_file.view());
  switch (message) {
    case Message::package_missing: return {name};
    case Message::file_in_use: return {name, Insert::word("")};
    case Message::target_unusable: return {Insert::drive_of(target)};
    case Message::bad_file_name: return {change_file, Insert::drive_of(target)};
    case Message::disk_full: return {Insert::drive_of(entry.local_target.view())};
    case Message::unpack_failed:
    case Message::package_not_found: return {change_file};
    default: return {};
  }
}

// Unpacks one entry and turns the outcome into a step pair through kUnpackOutcomes. A full disk,
// for example, comes from UnpackPackedFile as kExhausted, which gives kFailed, the disk_full
// message and the kResourceExhausted alert.
Pair QXLACPI2(const Entry& entry, Anchor& anchor) {
  constexpr std::string_view kName = "QXLACPI2";
  const std::string target = install_target(anchor.kind(), entry);
  const std::string_view change_file = entry.change_file.view();
  const Triple outcome = UnpackPackedFile(change_file, target);

  set_component(kName);
  const auto record = [&] {
    constexpr std::size_t kPathInRecord = 128;  // the change file's path is cut to this
    LogError(kName, "QXLACCPS", padded("UNPACK", Piece::kActionWidth),
             change_file.substr(0, kPathInRecord), outcome);
  };
  // The lambdas hold entry, target and outcome by reference, so they may be called only while this
  // function runs.
  return react(kUnpackOutcomes, outcome,
               {.anchor = anchor,
                .entry = &entry,
                .inserts = [&](Message message) { return inserts_of(message, entry, target); },
                .record = record,
                .if_unlogged = IfUnlogged::postpone_for_server});
}

Pair install_entry(const Entry& entry, Anchor& anchor) {
  if (entry.type == EntryType::package) {
    if (entry.install_kind.whole() == install_kind::kUnpack) return QXLACPI2(entry, anchor);
    if (entry.install_kind.whole() == install_kind::kTrial) return QXLACPI4(entry, anchor);
  }
  // An entry that is no package, or whose kind is neither unpack nor trial, ends here. The kSevere
  // answer takes the processor straight to the final status, with no restore.
  constexpr std::string_view kName = "QXLACPI1";
  set_component(kName);
  post(Message::unexpected_error, Insert::word(kName));
  LogError(kName, kName, "INSTALL FUNCTION", " ", kSevere);
  return kSevere;
}

}  // namespace

Pair QXLACPI1(Anchor& anchor) {
  for (std::size_t i = 0; i < anchor.entries.size(); ++i) {
    // The selection runs parallel to the entries, so slot i speaks for entry i.
    if (!anchor.state().selected[i]) continue;
    // The first failure ends the step. Entries done before it stay as they are; going back is left
    // to the processor's restore state.
    if (const Pair step = install_entry(anchor.entries[i], anchor); failed(step)) return step;
  }
  return kOk;
}

}  // namespace install
