#include "install/hand_off/hand_off.h"

#include <tuple>

#include "install/hand_off/environment.h"
#include "install/hand_off/record_file.h"

namespace install {

using machine::Error;

namespace {

// The server's directories need not have the same drive letters in one run as in the next.
bool same_but_for_drives(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i] && !left.substr(i + 1).starts_with(':')) return false;
  }
  return true;
}

bool is_record_of(const ExtRecord& job, const ExtRecord& record) {
  // The runner may have put a directory of PATH before the name.
  std::string_view program = record.program.view();
  program.remove_prefix(program.size() - std::min(program.size(), job.program.view().size()));

  return record.mode == ExtMode{job.mode} && record.entry == u16{job.entry} &&
         same_but_for_drives(program, job.program.view()) &&
         same_but_for_drives(record.parameters.view(), job.parameters.view());
}

ExtResult hand_over(control::Anchor& anchor, const ExtRecord& job) {
  const Error error = WriteExtRecord(anchor.config->program_directory, job);
  if (!failed(error)) anchor.leave(control::ExitCode::handed_off);
  return {.status = {platform::kIoFailure, error}};
}

}  // namespace

ExtRecord new_ext_record(ExtMode mode, const platform::CUST_TBL& config) {
  ExtRecord record{.mode = mode, .adapter = config.adapter};
  record.request_drive.fill(config.reqreply_drive);
  record.file_server_drive.fill(config.fileserv_drive);
  if (mode == ExtMode::install) {
    record.image_a_drive.fill(config.imagea_drive);
    record.image_b_drive.fill(config.imageb_drive);
  }
  record.server.fill(config.server_name);
  record.requester.fill(config.requester_name);
  return record;
}

std::optional<ExtOutcome> claim_outcome(const control::Anchor& anchor, const ExtRecord& job) {
  const std::optional<ExtRecord> record = unread_record(anchor.config->program_directory);
  if (record && is_record_of(job, *record)) return record->outcome;
  // Should this fail, no harm is done: the job's record goes out without an outcome.
  if (external_state() == ExternalState::runner_has_run) std::ignore = reset_external_state();
  return std::nullopt;
}

ExtResult QXLCCCSP(control::Anchor& anchor, ExtRecord job) {
  if (external_state() == ExternalState::absent) {
    return {.status = {platform::kUnmappedError, kVariableAbsent}};
  }
  const std::optional<ExtOutcome> outcome = claim_outcome(anchor, job);
  if (!outcome) return hand_over(anchor, job);

  job.outcome = *outcome;
  const ExtResult result = MapExtResult(platform::kEightBlanks, outcome->code, job);
  // From here until the caller has written the result to the server, it lives in memory alone.
  if (reset_external_state()) return result;
  return MapExtResult("SetVarEnv", u8(Error::bad_environment), job);
}

}  // namespace install
