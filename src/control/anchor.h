// The anchor: all that the modules of one run of an agent share.
//
// The main control owns it for the whole run, and every other module borrows it. Because the
// service blocks are shared, an error record that dumps one shows the last call made with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/alerts.h"
#include "control/exit_code.h"
#include "control/request_file.h"
#include "platform/blocks/file_block.h"
#include "platform/blocks/process_block.h"
#include "platform/blocks/storage_block.h"
#include "platform/config/configuration.h"
#include "platform/report/report.h"

namespace control {

using platform::Message;
using platform::Pair;
using platform::Triple;

struct Anchor {
  // A handle on which every call fails.
  static constexpr u16 kNoHandle = 0xFFFF;

  // While the anchor lives, its report block is the current one.
  Anchor() { platform::SetReportBlock(report); }
  ~Anchor() { platform::reset_report_block(); }
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;

  // Signs the blocks with a module's name, for the error records that follow.
  void enter(std::string_view module);

  KindArea& kind() const { return header->kind; }
  StateArea& state() const { return header->state; }

  // Sets the alert in memory; the processor writes it back. `entry` is the one in hand, if any.
  void raise(Alert alert, const Entry* entry = nullptr);

  // Closes the request file and the checkpoint, if they are open, and reports nothing.
  void drop_files();
  // Ends the program from the middle of a request, which the next run takes up again.
  [[noreturn]] void leave(ExitCode code);

  platform::FileBlock file;
  platform::PathBlock path;
  platform::ReportBlock report;
  platform::StorageBlock storage;
  platform::ReservedBlock reserved;
  platform::ProcessBlock process;

  // From start-up on.
  platform::CUST_TBL* config = nullptr;
  RequestHeader* header = nullptr;

  // The request in hand. Its path is empty while there is none.
  std::string request_path;
  std::string request_name;
  std::vector<std::reference_wrapper<Entry>> entries;
  bool alert_unwritten = false;  // the file has yet to get the alert that was raised last
  bool resuming = false;  // the step in hand is this run's first: an earlier run may have begun it
  u16 request_handle = kNoHandle;
  u16 checkpoint_handle = kNoHandle;

  Pair result;              // the last answer of the request manager
  bool incomplete = false;  // whatever follows, the run will end with ExitCode::incomplete
  bool retrying = false;    // an earlier pass was postponed, and still holds its drive letter
};

// The 208 bytes that an error record shows of it.
platform::Image image(const Anchor& anchor);

}  // namespace control
