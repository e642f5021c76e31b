#include "control/manager.h"

#include <algorithm>
#include <utility>

#include "control/checkpoint.h"
#include "control/dispatch.h"
#include "control/manager_calls.h"
#include "control/oldest_file.h"
#include "machine/dos_names.h"

namespace control {
using namespace manager;
using namespace platform;
namespace {

std::string_view base_name(std::string_view file_name) {
  return file_name.substr(0, std::min(file_name.find_first_of(". "), machine::kStemSize));
}

// Leaves the path in the path block.
Pair build_request_path(Anchor& anchor, std::string_view base) {
  anchor.path.build(anchor.config->reqreply_drive.front(), "", base, "CLI");
  return judge_path_call(anchor, "QXLCRPGA");
}

// Of the file whose path was built last.
Pair dispatch(Anchor& anchor, const Build& build, std::string_view file_name) {
  anchor.request_path = anchor.path.full_path;
  anchor.request_name = base_name(file_name);
  return DispatchRequest(anchor, build, file_name);
}

// A request that is gone is passed over, and so is a name that no file here could have.
Pair resume(Anchor& anchor, const Build& build, std::string_view file_name) {
  const std::string_view base = base_name(file_name);
  if (!is_plain_name(base)) return kOk;
  if (const Pair built = build_request_path(anchor, base); built != kOk) return built;

  const Pair found = anchor.file.find(anchor.path.full_path);
  if (found == kNothingFound) return kOk;
  if (found != kOk) return judge_file_call(anchor, {"QXLCSPF5", "GET FIRST ENTRY"});
  return dispatch(anchor, build, file_name);
}

Pair take_oldest(Anchor& anchor, const Build& build) {
  if (const Pair built = build_request_path(anchor, "CMF*"); built != kOk) return built;
  std::string file_name;
  const Triple found = QXLACCRS(anchor.path.full_path, file_name);
  if (found.pair == kNothingFound) return kNoRequestLeft;
  if (found.pair == kNetworkError) return kPostponed;
  if (found.pair != kOk) {
    anchor.file.result = found;
    return report_file_failure(anchor, {"QXLACCRS", "GET OLDEST FILE"});
  }
  const Pair built = build_request_path(anchor, base_name(file_name));
  return built == kOk ? dispatch(anchor, build, file_name) : built;
}

// A close that fails has the last word: it may show that a failure was only the server's loss.
Pair close(Anchor& anchor, u16& handle, std::string_view action, Pair so_far) {
  if (handle == Anchor::kNoHandle) return so_far;
  if (anchor.file.close(std::exchange(handle, Anchor::kNoHandle)) == kOk) return so_far;
  return judge_file_call(anchor, {"QXLCSPF1", action});
}

}  // namespace

Pair QXLCCPMM(Anchor& anchor, const Build& build) {
  anchor.enter(kName);
  anchor.request_path.clear();

  std::string unfinished;
  Pair result = open_checkpoint(anchor, unfinished);
  if (result == kOk) result = resume(anchor, build, unfinished);
  while (result == kOk) result = take_oldest(anchor, build);

  if (result == kPostponed) {
    // The next pass opens both again. A close that fails now would only repeat the bad news.
    anchor.drop_files();
    return kPostponed;
  }
  if (result == kNoRequestLeft) result = kOk;
  result = close(anchor, anchor.checkpoint_handle, "CLOSE_CHKPOINT", result);
  return close(anchor, anchor.request_handle, "CLOSE_RRFILE", result);
}

}  // namespace control
