#include "control/oldest_file.h"

#include "platform/calls/files.h"

namespace control {
using namespace platform;
namespace {

Triple failure(Error error) { return {is_server_lost(error) ? kNetworkError : kSevere, error}; }

}  // namespace

Triple QXLACCRS(std::string_view pattern, std::string& name) {
  FindRecord oldest;
  Error error = DosFindFirst(pattern, 0, oldest);
  if (error == Error::no_more_files || error == Error::file_not_found) {
    return {kNothingFound, error};
  }
  if (failed(error)) return failure(error);

  for (FindRecord next; !failed(error = DosFindNext(next));) {
    if (next.written < oldest.written) oldest = next;
  }
  if (error != Error::no_more_files) return failure(error);

  name = oldest.name;
  error = DosFindClose();
  return {failed(error) ? kSevere : kOk, error};
}

}  // namespace control
