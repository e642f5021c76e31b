// How the remove and execute processors judge a call on the request file. Most failures do not end
// their run: the request is marked as failed, and goes on to its final status.
#pragma once

#include "control/file_outcome.h"

namespace requests {

// The row for the outcome of a call on the request file.
const control::Reaction& request_file_reaction(platform::Triple outcome);

}  // namespace requests
