#include "install/programs/failures.h"

#include "install/hand_off/work_dir.h"
#include "install/programs/entry_program.h"

namespace install {
using namespace control;
using namespace control::alert;
using namespace platform;
using machine::Error;
namespace {

// Some calls answer one number and no pair. The tables take it as the auxiliary word of kFailed.
constexpr Triple answer(auto number) { return {kFailed, u16(number)}; }
constexpr Outcomes answered(auto number) { return {kFailed, Error(number)}; }

constexpr Alert kBadSection = kBadParameters.naming_entry();
constexpr Reaction kUnexpected{kAnythingElse, kSevere, Message::unexpected_error, kNone, kRecord};

// clang-format off
constexpr Reaction kNetworkFailures[] = {
    // outcome         step pair            message
    {kSessionEnded,    kPostponed,          Message::server_lost},
    {kSessionGone,     kPostponed,          Message::server_denied_access},
    {kNetworkFault,    kSevereNetworkError, Message::network_error},
    kUnexpected,
};

constexpr Reaction kTableFailures[] = {
    {kNotPacked,       kFailed, Message::bad_package,       kBadSection},
    {kNotFound,        kFailed, Message::bad_package,       kBadSection},
    {kBadPackedFile,   kFailed, Message::package_not_found, kBadFile.naming_entry()},
    {kFailed,          kFailed, Message::unpack_failed,     kDiskError.naming_entry()},
    kUnexpected,
};

constexpr Reaction kLookupFailures[] = {
    {answered(Lookup::no_key),              kFailed, Message::key_missing,         kBadSection},
    {answered(Lookup::undefined_reference), kFailed, Message::undefined_reference, kBadSection},
    {answered(Lookup::too_long),            kFailed, Message::value_too_long,      kBadSection},
    {answered(Lookup::too_many_references), kFailed, Message::too_many_references, kBadSection},
    kUnexpected,
};

constexpr Reaction kWorkDirFailures[] = {
    {answered(Error::name_not_8_3), kFailed, Message::bad_file_name,         kBadSection},
    {answered(kWorkDirNotFound),    kFailed, Message::work_dir_not_found,    kBadSection},
    {answered(kWorkDirNotAbsolute), kFailed, Message::work_dir_not_absolute, kBadSection},
    kUnexpected,
};

constexpr Reaction kHandOffFailures[] = {
    {kFailed,           kFailed, Message::program_failed,         kCannotProceed.naming_entry()},
    {kNotFound,         kFailed, Message::program_not_found,      kProgramNotFound.naming_entry()},
    {kProgramNotRun,    kFailed, kNoMessage,                      kProgramNotFound.naming_entry()},
    {kPathNotFound,     kFailed, Message::program_path_not_found, kProgramNotFound.naming_entry()},
    {kProgramRefused,   kFailed, Message::program_not_loaded,     kProgramNotFound.naming_entry()},
    {kTargetRefused,    kFailed, Message::program_in_use,         kCannotProceed.naming_entry()},
    {kExhausted,        kFailed, Message::out_of_memory,          kOutOfMemory.naming_entry()},
    {kWrongProgramType, kFailed, Message::program_wrong_type,     kCannotProceed.naming_entry()},
    {kWrongBlock,       kSevere, Message::program_start_failed},
    {kBadParameter,     kSevere, Message::program_start_failed},
    {kLimitReached,     kSevere, Message::program_start_failed},
    {kAccessDenied,     kSevere, Message::program_start_failed},
    {kUnmappedError,    kSevere, Message::program_start_failed},
    kUnexpected,
};
constexpr Reaction kRunnerFoundNoWorkDir =
    {kFailed,           kFailed, Message::work_dir_not_found,       kCannotProceed.naming_entry()};
constexpr Reaction kNoProgress =
    {kAnythingElse,     kFailed, Message::program_made_no_progress, kBadSection};

using Word = ProgramResult;
constexpr Reaction kResultWords[] = {
    // the program's word               step     message                            alert
    {answered(Word::refused),           kFailed, Message::program_refused,           kRefusedByProgram.naming_entry()},
    {answered(Word::lacks_file),        kFailed, Message::program_lacks_file,        kFileUnavailable.naming_entry()},
    {answered(Word::not_allowed),       kFailed, Message::program_not_allowed,       kNotAuthorized.naming_entry()},
    {answered(Word::lacks_resource),    kFailed, Message::program_lacks_resource,    kResourceUnavailable.naming_entry()},
    {answered(Word::cannot_go_on),      kFailed, Message::program_cannot_go_on,      kCannotProceed.naming_entry()},
    {answered(Word::file_error),        kFailed, Message::program_file_error,        kDiskError.naming_entry()},
    {answered(Word::device_not_ready),  kFailed, Message::program_device_not_ready,  kDriveNotReady.naming_entry()},
    {answered(Word::out_of_room),       kFailed, Message::program_out_of_room,       kResourceExhausted},
    {answered(Word::called_wrongly),    kFailed, Message::program_called_wrongly,    kCannotProceed.naming_entry()},
    {answered(Word::system_fault),      kFailed, Message::program_system_fault,      kSystemFault.naming_entry()},
    {kAnythingElse,                     kFailed},
};

constexpr Reaction kRestartFailures[] = {
    {kFailed,          kFailed, Message::restart_blocked, kRestartBlocked.naming_entry()},
    {kAnythingElse,    kSevere, Message::unexpected_error},
};

// The requester client has reported what it knows by name.
constexpr Reaction kAttachOutcomes[] = {{kOk, kOk}, {kFailed, kPostponed}, {kSevere, kSevere}, kUnexpected};
constexpr Reaction kDetachOutcomes[] = {{kOk, kOk}, {kSevere, kSevere}, kUnexpected};
// clang-format on

std::vector<Insert> inserts_of(Message message, const Doing& doing, u16 error_number) {
  if (doing.entry == nullptr) return {};
  const Insert entry = Insert::name_parts(doing.entry->name.whole());
  const Insert file = Insert::word(doing.entry->change_file.view());
  const Insert section = Insert::word(kInstallSection);
  const Insert key = Insert::word(doing.key);
  const Insert program = Insert::word(doing.program);

  switch (message) {
    case Message::bad_file_name: return {entry, Insert::drive_of(doing.work_dir)};
    case Message::program_not_loaded:
    case Message::program_in_use:
    case Message::program_not_found:
    case Message::program_made_no_progress:
    case Message::program_path_not_found: return {program, entry};
    case Message::program_start_failed:
    case Message::program_wrong_type: return {program, entry, Insert::number(error_number)};
    case Message::program_warning:
    case Message::program_failed: return {program, Insert::hex(doing.result)};
    case Message::key_missing: return {key, section, file};
    case Message::undefined_reference:
    case Message::value_too_long:
    case Message::too_many_references: return {key, section, file, entry};
    case Message::work_dir_not_found:
    case Message::work_dir_not_absolute: return {section, entry};
    case Message::unpack_failed:
    case Message::package_not_found: return {file};
    default: return {};
  }
}

Pair report(std::span<const Reaction> table, Triple outcome, const Doing& doing) {
  const auto inserts = [&](Message message) {
    return inserts_of(message, doing, outcome.auxiliary);
  };
  const auto record = [&] {
    post_error({.module = doing.call.module,
                .action = doing.call.action,
                .values = {kSevere, outcome.auxiliary},
                .text = doing.entry != nullptr ? doing.entry->change_file.view() : "",
                .text_width = ErrorRecord::kMediumText,
                .text_pad = doing.entry != nullptr ? '\0' : ' '});
  };
  // A module that we called may have left its own name there.
  set_component(kProgramStep);
  return react(table, outcome, {doing.anchor, doing.entry, inserts, record});
}

Pair report(const Reaction& row, Triple outcome, const Doing& doing) {
  return report(std::span(&row, 1), outcome, doing);
}

}  // namespace

Pair table_unreadable(const Doing& doing, Triple outcome) {
  if (outcome.pair == kNetworkError) return report(kNetworkFailures, outcome, doing);
  return report(kTableFailures, outcome, doing);
}

Pair lookup_failed(const Doing& doing, Lookup outcome) {
  return report(kLookupFailures, answer(outcome), doing);
}

Pair work_dir_refused(const Doing& doing, Error error) {
  return report(kWorkDirFailures, answer(error), doing);
}

Pair hand_off_failed(const Doing& doing, const ExtResult& result) {
  const Triple status = result.status;
  if (status.pair == kNetworkError) return report(kNetworkFailures, status, doing);
  if (status.pair == kFailed && result.runner_message == Message::work_dir_not_found) {
    return report(kRunnerFoundNoWorkDir, status, doing);
  }
  return report(kHandOffFailures, status, doing);
}

Pair no_progress(const Doing& doing) { return report(kNoProgress, kFailed, doing); }

Pair program_failed(const Doing& doing) {
  report(Reaction{kAnythingElse, kFailed, Message::program_failed}, kFailed, doing);
  return report(kResultWords, answer(doing.result), doing);
}

Pair restart_blocked(const Doing& doing, Triple outcome) {
  return report(kRestartFailures, outcome, doing);
}

Pair attach_outcome(const Doing& doing, Pair outcome) {
  return report(kAttachOutcomes, outcome, doing);
}

Pair detach_outcome(const Doing& doing, Pair outcome) {
  return report(kDetachOutcomes, outcome, doing);
}

Pair unexpected_failure(const Doing& doing, u16 result) {
  return report(kUnexpected, answer(result), doing);
}

void log_warning(const Doing& doing) {
  report(Reaction{kAnythingElse, kOk, Message::program_warning}, kOk, doing);
}

}  // namespace install
