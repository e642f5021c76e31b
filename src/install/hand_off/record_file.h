// The file QXLEXTP, as the agent sees it. `directory` is the agent's program directory.
//
// A record can outlive its hand-off: a power cut leaves it behind, and so does a request that the
// server withdraws. So nothing here takes the mere file, or the mere variable, for an outcome.
#pragma once

#include <optional>

#include "install/hand_off/record.h"
#include "machine/errors.h"

namespace install {

// What WriteExtRecord answers when the file cannot be opened or created.
constexpr machine::Error kRecordNotOpened{0xFFFF};

// Nothing unless the whole record can be read.
std::optional<ExtRecord> ReadExtRecord(std::string_view directory);
machine::Error WriteExtRecord(std::string_view directory, const ExtRecord& record);
machine::Error DeleteExtRecord(std::string_view directory);

// The record, if the runner has left an outcome in it that the agent has not taken yet.
std::optional<ExtRecord> unread_record(std::string_view directory);

// Deletes the record when a request's run is over. A postponed request will be back for an outcome
// that it has not taken, so that one stays.
void release_ext_record(std::string_view directory, bool postponed);

}  // namespace install
