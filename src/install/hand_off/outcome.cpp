#include "install/hand_off/outcome.h"

#include "platform/report/report.h"

namespace install {

using machine::Error;
using platform::Message;
using platform::Pair;
using platform::Triple;

namespace {

constexpr std::string_view kSource = "qxlcccsp";

enum class Logged { no, plain, with_program, with_requester };

struct RunnerFailure {
  Message message;
  Logged logged;
  std::string_view action{};  // of its error record; empty for none
};

struct CodeMeaning {
  Pair pair;
  std::array<Error, 5> codes;
};

// clang-format off
constexpr RunnerFailure kRunnerFailures[] = {
    {Message::server_not_answering,  Logged::plain},
    {Message::attach_refused,        Logged::plain},
    {Message::netbios_table_full,    Logged::plain},
    {Message::requester_failed,      Logged::plain,          "QXLCMCSR"},
    {Message::adapter_busy,          Logged::plain,          "QXLCMCSR"},
    {Message::no_netbios,            Logged::plain,          "QXLCMCSR"},
    {Message::runner_failed,         Logged::plain,          "QXLCMCSR"},
    {Message::program_name_refused,  Logged::with_program},
    {Message::work_dir_not_found,    Logged::no,             "WORKDIR"},
    {Message::requester_name_in_use, Logged::with_requester, "QXLCMCSR"},
};

// An install program's exit code and the DOS error of its start share one byte, and so one meaning.
// The codes of a network failure have theirs apart.
constexpr CodeMeaning kInstallCodes[] = {
    {platform::kNotFound,     {Error::file_not_found, Error::no_more_files, Error::procedure_not_found}},
    {platform::kPathNotFound, {Error::path_not_found}},
    {platform::kLimitReached, {Error::too_many_open_files}},
    {platform::kAccessDenied, {Error::access_denied, Error::sharing_violation, Error::lock_violation, Error::drive_locked}},
    {platform::kExhausted,    {Error::not_enough_memory, Error::sharing_buffer_full, Error::no_process_slots}},
    {platform::kBadParameter, {Error::bad_environment, Error::bad_format, Error::invalid_data, Error::unknown_medium,
                               Error::invalid_stack_segment}},
};
// clang-format on

void log(const RunnerFailure& failure, const ExtRecord& record) {
  switch (failure.logged) {
    case Logged::no: break;
    case Logged::plain: LogMessage(failure.message); break;
    case Logged::with_requester: LogMessage(failure.message, record.requester.view()); break;
    case Logged::with_program:
      // An execute request has a message of its own for this. An empty name is still an insert,
      // or the text would show its mark.
      if (record.mode == ExtMode::install) {
        platform::post(failure.message, platform::Insert::word(record.program.view()));
      }
      break;
  }
}

void report_runner_failure(const ExtRecord& record, Triple status) {
  for (const RunnerFailure& failure : kRunnerFailures) {
    if (failure.message != record.outcome.message) continue;
    log(failure, record);
    if (!failure.action.empty()) LogError(kSource, "QXLCMEXE", failure.action, " ", status);
  }
}

Pair meaning_of(u8 code, ExtMode mode) {
  const Error error{code};
  if (!failed(error)) return platform::kOk;
  if (mode != ExtMode::install) return platform::kFailed;
  if (is_network_failure(error)) return platform::kNetworkError;
  for (const CodeMeaning& row : kInstallCodes) {
    if (std::ranges::count(row.codes, error) != 0) return row.pair;
  }
  return platform::kFailed;
}

}  // namespace

ExtResult MapExtResult(std::string_view text, u8 code, const ExtRecord& record) {
  const ExtOutcome& outcome = record.outcome;
  if (outcome.failure_class != platform::severity::kOk) {
    const Triple status{{outcome.failure_class, outcome.failure_reason}, code};
    report_runner_failure(record, status);
    return {.status = status, .runner_message = outcome.message};
  }
  if (outcome.reported == ExtOutcome::kReported) return {.value = outcome.reported_value};

  const Triple status{meaning_of(code, record.mode), code};
  if (status.pair.primary >= platform::severity::kBadRequest) {
    LogError(kSource, "QXLCCCSP", platform::kEightBlanks, text, status);
  }
  return {.status = status, .value = code};
}

}  // namespace install
