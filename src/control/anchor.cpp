#include "control/anchor.h"

#include <utility>

#include "platform/calls/files.h"
#include "platform/calls/process.h"
#include "redirector/redirector.h"

namespace control {
namespace {

struct AnchorImage {
  platform::BlockHeader header{"QXLCC0CB", 208, platform::BlockHeader::kAnchor};
  Unused<76> pointers{};
  Text<76> request_path{};
  Text<8> request_name{};
  le32 request_handle{};
  Unused<4> unused_176{};
  le16 checkpoint_handle{};
  Unused<2> unused_182{};
  Text<1> imagea{}, imageb{}, fileserv{}, reqreply{};
  Unused<16> unused_188{};
  le16 primary{}, secondary{};
};
static_assert(sizeof(AnchorImage) == 208 && offsetof(AnchorImage, imagea) == 184);

}  // namespace

void Anchor::enter(std::string_view module) {
  file.caller.fill(module, ' ');
  storage.caller.fill(module, ' ');
  path.caller.fill(module, ' ');
  process.caller.fill(module, ' ');
  platform::set_component(module);
}

void Anchor::raise(Alert alert, const Entry* entry) {
  if (!alert) return;
  alert_unwritten = true;
  AlertArea& area = header->alert;
  area.raised = true;
  area.type = alert.type;
  area.detail = alert.detail;
  if (alert.clears_qualifier) area.qualifier = 0;

  if (alert.naming == Alert::Naming::entry && entry != nullptr) area.name = entry->name;
  if (alert.naming == Alert::Naming::first_entry && !entries.empty()) {
    area.name = entries.front().get().name;
  }
  if (alert.naming == Alert::Naming::request) area.name = header->name;
}

void Anchor::drop_files() {
  for (u16* handle : {&request_handle, &checkpoint_handle}) {
    if (*handle != kNoHandle) platform::DosClose(std::exchange(*handle, kNoHandle));
  }
}

void Anchor::leave(ExitCode code) {
  // The files lie on the server, so they can only be closed while the redirector runs.
  drop_files();
  redirector::IfsAtExit();
  platform::DosExit(u16(code));
}

platform::Image image(const Anchor& anchor) {
  const auto shown = [](u16 handle) { return handle == Anchor::kNoHandle ? u16{0} : handle; };
  AnchorImage out;
  out.request_path.fill(anchor.request_path);
  out.request_name.fill(anchor.request_name);
  out.request_handle = shown(anchor.request_handle);
  out.checkpoint_handle = shown(anchor.checkpoint_handle);
  if (anchor.config != nullptr) {
    out.imagea.fill(anchor.config->imagea_drive);
    out.imageb.fill(anchor.config->imageb_drive);
    out.fileserv.fill(anchor.config->fileserv_drive);
    out.reqreply.fill(anchor.config->reqreply_drive);
  }
  out.primary = anchor.result.primary;
  out.secondary = anchor.result.secondary;
  const auto bytes = machine::bytes_of(out);
  return {bytes.begin(), bytes.end()};
}

}  // namespace control
