#include "control/requester.h"

#include "control/fields.h"
#include "control/reaction.h"
#include "machine/dos_names.h"
#include "platform/calls/drives.h"
#include "redirector/redirector.h"

namespace control {
using namespace platform;
namespace {

using Ifs = redirector::Result;

// What a result of the redirector comes to. One without a row is severe and gets an error record.
struct Row {
  Ifs result;
  Pair pair;
  Message message = kNoMessage;
};

// clang-format off
constexpr Row kStartResults[] = {
    {Ifs::ok,               kOk},
    {Ifs::already_started,  kOk},
    {Ifs::name_in_use,      kSevere, Message::requester_name_in_use},
    {Ifs::no_resources,     kSevere, Message::adapter_busy},
    {Ifs::no_netbios,       kSevere, Message::no_netbios},
};
constexpr Row kAttachResults[] = {
    {Ifs::ok,               kOk},
    {Ifs::server_not_found, kFailed, Message::server_not_answering},
    {Ifs::call_rejected,    kFailed, Message::server_not_answering},
    {Ifs::access_denied,    kFailed, Message::attach_refused},
    {Ifs::table_full,       kFailed, Message::netbios_table_full},
};
constexpr Row kDetachResults[] = {
    {Ifs::ok,               kOk},
    {Ifs::server_not_found, kOk},
    {Ifs::bad_drive,        kOk},
    {Ifs::not_started,      kOk},
    {Ifs::access_denied,    kOk},
};
// clang-format on

struct Client {
  std::string_view module;
  std::string_view call;
  std::span<const Row> rows;
};
constexpr Client kStart{"QXLCCCSR", "IfsStartReq", kStartResults};
constexpr Client kAttach{"QXLCCCAS", "IfsAttachSrv", kAttachResults};
constexpr Client kDetach{"QXLCCCDS", "IfsDetachSrv", kDetachResults};

std::string requester_name(const Anchor& anchor) {
  return FieldToString(anchor.config->requester_name);
}

Pair judge(const Anchor& anchor, const Client& client, Ifs result) {
  for (const Row& row : client.rows) {
    if (row.result != result) continue;
    const bool named = row.message == Message::requester_name_in_use;
    if (row.message != kNoMessage) LogMessage(row.message, named ? requester_name(anchor) : "");
    return row.pair;
  }
  LogMessage(Message::requester_failed);
  LogError(client.module, client.module, kEightBlanks, client.call, {kSevere, u16(result)});
  return kSevere;
}

bool is_local_drive(char letter) { return !drive_is_remote(letter).value_or(true); }

}  // namespace

Pair QXLCCCSR(Anchor& anchor) {
  const Ifs result = redirector::IfsStartReq(anchor.config->adapter, requester_name(anchor));
  return judge(anchor, kStart, result);
}

Pair QXLCCCAS(Anchor& anchor, std::string_view directory) {
  for (char letter = kHighestLetter; letter >= kLowestLetter; --letter) {
    // Every retry takes a letter more. It must not come to hide a disk that a request may name.
    if (anchor.retrying && is_local_drive(letter)) break;

    const Ifs result = redirector::IfsAttachSrv(
        {&letter, 1}, directory.substr(0, machine::kStemSize), anchor.config->server_name);
    if (result == Ifs::bad_drive || result == Ifs::drive_in_use) continue;
    if (result == Ifs::ok) StoreDriveLetter(anchor, directory, std::string{letter, ':'});
    return judge(anchor, kAttach, result);
  }
  // When our own retries have used the letters up, the next run will have them all again.
  return anchor.retrying ? kFailed : kSevere;
}

Pair QXLCCCDS(Anchor& anchor, std::string_view drive, std::string_view directory) {
  const Ifs result = redirector::IfsDetachSrv(drive.substr(0, 1));
  const bool nothing_attached = drive.empty() && result == Ifs::bad_parameter;
  const Pair detached = nothing_attached ? kOk : judge(anchor, kDetach, result);
  if (detached == kOk) StoreDriveLetter(anchor, directory, "");
  return detached;
}

void StoreDriveLetter(Anchor& anchor, std::string_view directory, std::string_view drive) {
  CUST_TBL& config = *anchor.config;
  if (directory == kRequestDirectory) config.reqreply_drive = drive;
  if (directory == kFileServer) config.fileserv_drive = drive;
  if (directory == kImageA) config.imagea_drive = drive;
  if (directory == kImageB) config.imageb_drive = drive;
}

}  // namespace control
