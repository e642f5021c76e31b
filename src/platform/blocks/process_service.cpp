/*
 * Finds the program's path behind the environment strings and adds the process ids.
 */
#include "platform/blocks/frame.h"
#include "platform/blocks/process_block.h"
#include "platform/calls/process.h"

namespace platform {
namespace {

Triple describe_process(ProcessBlock& block) {
  u16 segment = 0;
  u16 last = 0;
  if (const Error error = DosGetEnv(segment, last); failed(error)) return outcome(error);

  // The strings end in two NULs; a count of one word stands between them and the program's path.
  constexpr std::string_view kEndOfStrings{"\0\0", 2};
  constexpr std::size_t kGap = kEndOfStrings.size() + sizeof(u16);
  const auto environment = machine::as_text(machine::memory(machine::far_ptr(segment), last + 1U));
  // With A=1 as the only string, the two NULs are at 3 and 4, the count at 5 and 6, and the path
  // starts at 7. Nothing is stored if that start lies beyond `last`.
  const std::size_t end = environment.find(kEndOfStrings);
  if (end == std::string_view::npos || end + kGap > last) return kUnmappedError;

  block.command_line = environment.substr(end + kGap);
  DosCaseMap(block.command_line);
  block.environment = machine::far_ptr(segment, last);

  ProcessIds ids;
  const Error error = DosGetPID(ids);
  // The ids are copied even when the call failed; the result alone tells whether they count.
  block.process_id = ids.process;
  block.thread_id = ids.thread;
  block.parent_id = ids.parent;
  return outcome(error);
}

}  // namespace

void QXLCSPP4(ProcessBlock& block) { serve(block, "QXLCSPP4", describe_process); }

}  // namespace platform
