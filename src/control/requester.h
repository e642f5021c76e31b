// The requester client: joins the network, and attaches the server's directories as drives.
//
// Each call reports what the redirector refuses. The drive of an attached directory stands in the
// configuration record, where every other module finds it, until the directory is detached.
#pragma once

#include "control/anchor.h"

namespace control {

constexpr std::string_view kRequestDirectory = "REQREPLY";
constexpr std::string_view kFileServer = "FILESERV";
constexpr std::string_view kImageA = "IMAGEA";
constexpr std::string_view kImageB = "IMAGEB";
// An install has all four attached at once.
constexpr std::string_view kServerDirectories[] = {kRequestDirectory, kFileServer, kImageA,
                                                   kImageB};

// The letters at which they are attached, from the highest down. C: is never one of them.
constexpr char kHighestLetter = 'Z';
constexpr char kLowestLetter = 'D';

// Starts the requester: kOk or kSevere.
Pair QXLCCCSR(Anchor& anchor);

// Attaches a directory at the highest free letter from Z: to D:. Answers kOk, kFailed when it
// cannot be had just now, or kSevere. With no letter left it reports nothing: that is kSevere in a
// run's first pass, and kFailed in a later one, which also stays above the local drives.
Pair QXLCCCAS(Anchor& anchor, std::string_view directory);

// Detaches the directory from `drive`, which may be empty: kOk or kSevere.
Pair QXLCCCDS(Anchor& anchor, std::string_view drive, std::string_view directory);

// Notes where one of the four directories is attached; any other name changes nothing.
void StoreDriveLetter(Anchor& anchor, std::string_view directory, std::string_view drive);

}  // namespace control
