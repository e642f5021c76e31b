#include "utilities/extrun/extrun.h"

#include "dbcs/library.h"
#include "install/hand_off/environment.h"
#include "install/hand_off/work_dir.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/file_handle.h"
#include "platform/runtime/text.h"
#include "redirector/redirector.h"
#include "utilities/extrun/command.h"
#include "utilities/extrun/report_watch.h"
#include "utilities/extrun/server_drives.h"

namespace utilities {
namespace {

using install::ExtMode;
using install::ExtOutcome;
using install::ExtRecord;
using machine::Error;
using platform::FileHandle;

constexpr RunnerFailure kBadWorkDir{platform::kFailed, platform::Message::work_dir_not_found};

// file_not_found when it cannot be read at all, invalid_data when it is too short.
Error RunnerReadRecord(std::string_view path, ExtRecord& record) {
  const auto file = FileHandle::open(path);
  if (!file) return Error::file_not_found;
  const auto count = file->read(machine::bytes_of(record));
  if (!count) return Error::file_not_found;
  return *count < sizeof record ? Error::invalid_data : Error::none;
}

// There is nobody to tell of a failure. The agent finds no outcome, and hands the program over
// again.
void RunnerWriteRecord(std::string_view path, const ExtRecord& record) {
  const auto file = FileHandle::open(path, machine::open_mode::kWrite);
  if (file) file->write(machine::bytes_of(record));
}

Trouble EnterWorkDir(ExtRecord& record, std::string& saved) {
  std::string directory(record.work_dir.view());
  const Error error = install::QXLCCCCD(directory, saved);
  record.work_dir.fill(directory);
  if (error == install::kWorkDirNotAbsolute || error == install::kWorkDirNotFound) {
    return kBadWorkDir;
  }
  return failed(error) ? kUnexpected : Trouble{};
}

// Answers the result byte, and notes in the record what the program reported.
u8 run_and_listen(const Command& command, ExtRecord& record) {
  record.outcome.reported = ExtOutcome::kNotReported;
  if (record.mode != ExtMode::install) return RunProgram(command);

  const ReportWatch watch;
  const u8 code = RunProgram(command);
  if (const auto value = watch.value()) {
    record.outcome.reported = ExtOutcome::kReported;
    record.outcome.reported_value = *value;
  }
  return code;
}

Trouble run_in_work_dir(const Command& command, ExtRecord& record) {
  const bool has_work_dir = !record.work_dir.view().empty();
  std::string saved;
  if (has_work_dir) {
    if (const Trouble trouble = EnterWorkDir(record, saved)) return trouble;
  }
  // The command interpreter would not tell us that the batch file is missing.
  const bool missing = command.is_batch && !platform::exists(command.program);
  const u8 code = missing ? u8(Error::file_not_found) : run_and_listen(command, record);
  // Whoever comes after us would otherwise find itself on a drive that is about to be detached.
  if (has_work_dir && failed(install::RestoreWorkDir(saved))) return kUnexpected;
  record.outcome.code = code;
  return {};
}

Trouble run(ExtRecord& record) {
  Command command;
  if (const Trouble trouble = prepare_command(record, command)) return trouble;
  Trouble trouble = attach_server_drives(record);
  if (!trouble) trouble = run_in_work_dir(command, record);
  redirector::IfsAtExit();
  return trouble;
}

void note(const RunnerFailure& failure, ExtOutcome& outcome) {
  outcome.failure_class = failure.pair.primary;
  if (failure.pair.secondary != 0) outcome.failure_reason = failure.pair.secondary;
  outcome.message = failure.message;
}

int exit_code_for(const ExtRecord& record) {
  return record.mode == ExtMode::execute ? kExecuteProgramDone : kInstallProgramDone;
}

}  // namespace

int extrun() {
  _INITDBCS();
  const auto base = platform::environment_value(install::kBaseVariable);
  if (!base) return kRunAborted;
  const std::string path = platform::join_path(
      platform::join_path(*base, install::kProgramDirectory), install::kExtRecordName);

  ExtRecord record{};
  if (const Error error = RunnerReadRecord(path, record); failed(error)) {
    record.outcome.code = u8(error);
    RunnerWriteRecord(path, record);
    return exit_code_for(record);
  }

  const Trouble trouble = run(record);
  if (trouble) note(*trouble, record.outcome);
  // The record first, since the variable says that it is ready. The variable is there: without it
  // the agent hands nothing over.
  RunnerWriteRecord(path, record);
  static_cast<void>(install::SetVarEnv(install::FindMasterEnv(), install::kExternalState,
                                       install::kRunnerHasRun));
  return trouble ? kRunAborted : exit_code_for(record);
}

}  // namespace utilities
