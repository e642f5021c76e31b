// The step that has each entry's install program run, in order, with the image drives attached.
//
// It takes many runs of the agent: one more for each hand-off, and for each restart that a program
// asks for. The result words in the request file say how far it has come.
#include "control/requester.h"
#include "install/diskette_check.h"
#include "install/hand_off/environment.h"
#include "install/hand_off/record_file.h"
#include "install/programs/entry_program.h"
#include "install/programs/failures.h"

namespace install {

using platform::CUST_TBL;
using platform::kOk;
using platform::kPostponed;

namespace {

struct ImageDirectory {
  std::string_view name;
  std::string CUST_TBL::*drive;
  std::string_view detach_action;
};
constexpr ImageDirectory kImages[] = {
    {control::kImageA, &CUST_TBL::imagea_drive, "DETTACH_A_SERVER"},
    {control::kImageB, &CUST_TBL::imageb_drive, "DETACH_B_SERVER"},
};

// A later failure replaces an earlier one; a later success does not.
void merge(Pair& step, Pair later) {
  if (failed(later)) step = later;
}

// Leaves in `attached` how many of kImages are.
Pair attach_images(Anchor& anchor, std::size_t& attached) {
  for (const ImageDirectory& image : kImages) {
    const Pair step = attach_outcome({.anchor = anchor, .call = {"QXLCCCAS", "ATTACH_SERVER"}},
                                     control::QXLCCCAS(anchor, image.name));
    if (failed(step)) return step;
    ++attached;
  }
  return kOk;
}

Pair detach_images(Anchor& anchor, std::size_t attached) {
  Pair step = kOk;
  for (const ImageDirectory& image : std::span(kImages).first(attached)) {
    const std::string drive = anchor.config->*image.drive;
    merge(step, detach_outcome({.anchor = anchor, .call = {"QXLCCCDS", image.detach_action}},
                               control::QXLCCCDS(anchor, drive, image.name)));
  }
  return step;
}

// How many entries come before the one that the runner has just had, whether or not it could record
// the outcome. Otherwise we begin at the first entry, whatever record a power cut has left behind.
std::size_t entries_before_hand_off(const Anchor& anchor) {
  if (external_state() != ExternalState::runner_has_run) return 0;
  const std::optional<ExtRecord> record = ReadExtRecord(anchor.config->program_directory);
  return record && record->mode == ExtMode::install && record->entry != 0 ? record->entry - 1 : 0;
}

// Leaves in `last` the entry that it dealt with last.
Pair run_programs(Anchor& anchor, Phase& phase, const Entry*& last) {
  const control::StateArea& state = anchor.state();
  const std::size_t earlier = entries_before_hand_off(anchor);
  for (std::size_t i = 0; i < anchor.entries.size() && !phase.ended; ++i) {
    last = &anchor.entries[i].get();
    if (i < earlier && state.program_ran[i]) {
      // It ran since the machine last started, so a restart that it asked for is still owed.
      if (ResultWord{state.result_word[i]}.asks_for_restart()) phase.restart_wanted = true;
    } else if (const Pair step = run_entry_program(anchor, i, phase); failed(step)) {
      return step;
    }
  }
  return kOk;
}

// Returns only when a diskette is in the way.
Triple restart(Anchor& anchor) {
  const Triple drives = QXLCCCRB();
  if (drives.pair == kOk) anchor.leave(control::ExitCode::restart);
  return drives;
}

}  // namespace

Pair QXLCCPEI(Anchor& anchor) {
  anchor.enter(kProgramStep);
  std::size_t attached = 0;
  Phase phase;
  const Entry* last = nullptr;

  Pair step = attach_images(anchor, attached);
  if (!failed(step)) step = run_programs(anchor, phase, last);
  merge(step, detach_images(anchor, attached));

  const bool server_lost = step == kPostponed || step == platform::kSevereNetworkError;
  if (!server_lost) merge(step, write_state(anchor, last));
  const std::string& directory = anchor.config->program_directory;
  release_ext_record(directory, step == kPostponed);
  if (!phase.restart_wanted) return step;

  // The file may hold the word that asks for the restart although the server is lost. Unless an
  // outcome is waiting, the next run takes that word to mean that the restart has been made.
  if (step == kPostponed && !unread_record(directory)) restart(anchor);
  return failed(step) ? step : restart_blocked({anchor, last}, restart(anchor));
}

}  // namespace install
