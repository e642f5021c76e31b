#include "utilities/extrun/server_drives.h"

#include <span>

#include "control/requester.h"
#include "redirector/redirector.h"

namespace utilities {
namespace {

using install::ExtRecord;
using platform::kFailed;
using platform::kSevere;
using platform::Message;
using redirector::Result;

struct Row {
  Result result;
  RunnerFailure failure;
};

struct Resource {
  std::string_view name;
  machine::Text<2> ExtRecord::*drive;
  bool only_for_installs;
};

// clang-format off
constexpr Row kStartFailures[] = {
    {Result::name_in_use,       {kSevere, Message::requester_name_in_use}},
    {Result::no_resources,      {kSevere, Message::adapter_busy}},
    {Result::no_netbios,        {kSevere, Message::no_netbios}},
};
constexpr Row kAttachFailures[] = {
    {Result::server_not_found,  {kFailed, Message::server_not_answering}},
    {Result::call_rejected,     {kFailed, Message::server_not_answering}},
    {Result::access_denied,     {kFailed, Message::attach_refused}},
    {Result::bad_drive,         {kFailed, Message::attach_refused}},
    {Result::drive_in_use,      {kFailed, Message::attach_refused}},
    {Result::table_full,        {kFailed, Message::netbios_table_full}},
};

constexpr Resource kResources[] = {
    {control::kRequestDirectory, &ExtRecord::request_drive,     false},
    {control::kFileServer,       &ExtRecord::file_server_drive, false},
    {control::kImageA,           &ExtRecord::image_a_drive,     true},
    {control::kImageB,           &ExtRecord::image_b_drive,     true},
};
// clang-format on

Trouble judge(Result result, std::span<const Row> failures) {
  if (result == Result::ok) return {};
  for (const Row& row : failures) {
    if (row.result == result) return row.failure;
  }
  return kUnexpected;
}

Trouble StartRequester(const ExtRecord& record) {
  const Result result = redirector::IfsStartReq(record.adapter, record.requester.view());
  return result == Result::already_started ? Trouble{} : judge(result, kStartFailures);
}

Trouble AttachResource(const ExtRecord& record, const Resource& resource) {
  const std::string_view letter = (record.*resource.drive).view().substr(0, 1);
  return judge(redirector::IfsAttachSrv(letter, resource.name, record.server.view()),
               kAttachFailures);
}

}  // namespace

Trouble attach_server_drives(const ExtRecord& record) {
  if (const Trouble trouble = StartRequester(record)) return trouble;
  for (const Resource& resource : kResources) {
    if (resource.only_for_installs && record.mode != install::ExtMode::install) continue;
    if (const Trouble trouble = AttachResource(record, resource)) return trouble;
  }
  return {};
}

}  // namespace utilities
