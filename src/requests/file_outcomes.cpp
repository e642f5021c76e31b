#include "requests/file_outcomes.h"

namespace requests {
using namespace control;
using namespace platform;
namespace {

constexpr Alert kFile = alert::kBadFile.naming_request();
constexpr Alert kDrive = alert::kDriveNotReady.naming_request();
constexpr Alert kRoom = alert::kNoRoom.naming_request();
constexpr Alert kServer = alert::kResourceUnavailable.naming_request();
constexpr Alert kDisk = alert::kDiskError.naming_request();

// clang-format off
constexpr Reaction kOutcomes[] = {
    // outcome        step pair message                           alert    also
    {kOk,             kOk},
    {kNotFound,       kFailed, Message::request_file_unavailable, kFile,   kFailRequest},
    {kPathNotFound,   kFailed, Message::request_file_unavailable, kFile,   kFailRequest},
    {kAccessConflict, kFailed, Message::request_file_unavailable, kFile,   kFailRequest},
    {kNotReady,       kFailed, Message::disk_not_ready,           kDrive,  kFailRequest},
    {kExhausted,      kFailed, Message::disk_full,                kRoom,   kFailRequest},
    {kSessionEnded,   kFailed, Message::server_lost,              kServer, kFailRequest},
    {kSessionGone,    kFailed, Message::server_denied_access,     kServer, kFailRequest},
    {kNetworkFault,   kSevere, Message::network_error,            kServer, kFailRequest},
    {kNetworkError,   kSevere, Message::unexpected_error,         kServer, kFailRequest},
    {kIoFailure,      kSevere, Message::file_error,               kDisk},
    {kWrongBlock,     kSevere, Message::unexpected_error},
    {kBadParameter,   kSevere, Message::unexpected_error},
    {kLimitReached,   kSevere, Message::unexpected_error},
    {kAccessDenied,   kSevere, Message::unexpected_error},
    {kUnmappedError,  kSevere, Message::unexpected_error},
    {kAnythingElse,   kSevere, Message::unexpected_error,         {},      kRecord},
};
// clang-format on

}  // namespace

const Reaction& request_file_reaction(Triple outcome) { return *find_reaction(kOutcomes, outcome); }

}  // namespace requests
