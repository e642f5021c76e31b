#include "install/programs/entry_program.h"

#include "control/fields.h"
#include "control/write_back.h"
#include "install/hand_off/environment.h"
#include "install/hand_off/hand_off.h"
#include "install/hand_off/work_dir.h"
#include "install/package_client.h"
#include "install/programs/failures.h"

namespace install {

using control::Call;
using control::Lookup;
using machine::Error;
using platform::kOk;

namespace {

// A key of the INSTALL section, and the action under which error records know its lookup.
struct Key {
  std::string_view name;
  std::string_view action;
};
constexpr Key kProgram{"PROGRAM", "UNPACK_SECLIST"};
constexpr Key kParameters{"PARMS", "BUILD_PARMS"};
constexpr Key kWorkDir{"WORKINGDIR", "CHANGE_WORK_DIR"};
constexpr Key kPhaseEnd{"PHASEEND", "READ_PHASE_END"};

class EntryProgram {
 public:
  EntryProgram(Anchor& anchor, std::size_t index, Phase& phase)
      : anchor_(anchor), index_(index), entry_(anchor.entries[index]), phase_(phase) {}

  Pair run() {
    const Triple read = ReadParameterTable(entry_.change_file.view(), table_);
    if (read.pair != kOk) return table_unreadable(doing({"QXLACCPS", "UNPACK SECLIST"}), read);

    const Lookup program = look_up(kProgram, program_);
    if (program == Lookup::no_section) return kOk;
    if (program != Lookup::found) return refuse(kProgram, program);

    if (word().is_due()) {
      if (const Pair step = run_phase(); failed(step)) return step;
    } else if (word().is_finished()) {
      finish(word().detail() != 0);
    }
    if (const Pair step = read_phase_end(); failed(step)) return step;

    if (word().is_warning()) finish(true);
    return word().is_failure() ? program_failed(doing()) : kOk;
  }

 private:
  ResultWord word() const { return {anchor_.state().result_word[index_]}; }
  void set_word(u16 value) { anchor_.state().result_word[index_] = value; }

  Doing doing(Call call = {}, std::string_view key = {}) const {
    return {anchor_, &entry_, call, key, program_, work_dir_, word().value};
  }

  Lookup look_up(Key key, std::string& value) const {
    const platform::CUST_TBL& config = *anchor_.config;
    const std::string target = control::FieldToString(entry_.local_target.whole());
    return control::QXLCCCHS(
        table_, kInstallSection, key.name,
        {config.requester_name, target, config.imagea_drive, config.imageb_drive}, value);
  }

  Pair refuse(Key key, Lookup why) const {
    return lookup_failed(doing({"QXLCCCHS", key.action}, key.name), why);
  }

  // A key that is missing leaves `value` as it is.
  Pair read_optional(Key key, std::string& value) const {
    const Lookup found = look_up(key, value);
    return found == Lookup::found || found == Lookup::no_key ? kOk : refuse(key, found);
  }

  // A program that ran with a part of its command line could do anything.
  Pair store(Key key, std::string_view value, machine::Text<128>& field) const {
    return field.assign(value) ? kOk : refuse(key, Lookup::too_long);
  }

  Pair describe(ExtRecord& job) {
    std::string parameters;
    Pair step = store(kProgram, program_, job.program);
    if (!failed(step)) step = read_optional(kParameters, parameters);
    if (!failed(step)) step = store(kParameters, parameters, job.parameters);
    if (!failed(step)) step = read_optional(kWorkDir, work_dir_);
    if (!failed(step)) step = store(kWorkDir, work_dir_, job.work_dir);
    if (failed(step) || work_dir_.empty()) return step;

    step = try_work_dir();
    job.work_dir.fill(work_dir_);  // now without a backslash at its end
    return step;
  }

  Pair try_work_dir() {
    std::string saved;
    if (const Error error = QXLCCCCD(work_dir_, saved); failed(error)) {
      return work_dir_refused(doing({"QXLCCCCD", "CHANGE_WORK_DIR"}), error);
    }
    const Error error = RestoreWorkDir(saved);
    return failed(error) ? unexpected_failure(doing({"QXLCCCCD", "RESTORE_DIR"}), u16(error)) : kOk;
  }

  // Two runs of the agent come through here: one hands the program over, the next takes its result.
  Pair run_phase() {
    const ResultWord before = word();
    ExtRecord job = new_ext_record(ExtMode::install, *anchor_.config);
    job.entry = u16(index_ + 1);
    if (const Pair step = describe(job); failed(step)) return step;

    const bool has_run = claim_outcome(anchor_, job).has_value();
    if (!QXLCCCSE(before.detail())) {
      return unexpected_failure(doing({"QXLCCCSE", "SET_REMOTE_STATE"}), kVariableAbsent);
    }
    // This saves the results of the entries before this one. Should it fail, they run again.
    const Pair written = write_state(anchor_, &entry_);
    // An outcome that we could not save is better left where it is, for the next run.
    if (has_run && written == platform::kPostponed) return written;
    // Saved in part, a result could start a program's next phase without the restart before it.
    if (!has_run && failed(written) && phase_.restart_wanted) return written;

    if (const Pair step = take_result(QXLCCCSP(anchor_, job)); failed(step)) return step;
    if (failed(written)) return written;
    return word().value == before.value ? no_progress(doing()) : kOk;
  }

  Pair take_result(const ExtResult& result) {
    if (result.status.pair != kOk) {
      Doing hand_off = doing({"QXLCCCSP", "INVOKE_PROGRAM"});
      hand_off.result = result.value;
      return hand_off_failed(hand_off, result);
    }
    set_word(result.value);
    anchor_.state().program_ran[index_] = true;
    if (word().asks_for_restart()) phase_.restart_wanted = true;
    return kOk;
  }

  Pair read_phase_end() {
    std::string value;
    const Pair step = read_optional(kPhaseEnd, value);
    if (value == "YES" && phase_.restart_wanted) phase_.ended = true;
    return step;
  }

  void finish(bool with_warning) {
    if (with_warning) log_warning(doing());
    set_word(0);
  }

  Anchor& anchor_;
  std::size_t index_;
  const Entry& entry_;
  Phase& phase_;
  std::string table_;
  std::string program_;
  std::string work_dir_;
};

}  // namespace

Pair run_entry_program(Anchor& anchor, std::size_t index, Phase& phase) {
  return EntryProgram(anchor, index, phase).run();
}

Pair write_state(Anchor& anchor, const Entry* entry) {
  const std::string_view named = entry != nullptr ? entry->change_file.view() : "";
  anchor.enter(kProgramStep);
  const auto judge = [&](Anchor& judged, Call call, Triple outcome) {
    return QXLCCPUT(judged, call, named, outcome);
  };
  return control::write_piece(anchor, offsetof(control::RequestHeader, state),
                              machine::bytes_of(anchor.state()), judge,
                              {"QXLCSPF4", "MOVE POINTER"}, {"QXLCSPF3", "WRITE STATUS"});
}

}  // namespace install
