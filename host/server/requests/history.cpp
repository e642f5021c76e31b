#include "server/requests/history.h"

#include <algorithm>

#include "folder/names.h"
#include "pack/service.h"
#include "pc/pc.h"

namespace server {
namespace {

using namespace control;

// An entry names its backup by the server's path for REQREPLY, which the agent replaces.
std::string file_name(const Entry& entry) {
  const std::string_view path = entry.packed_file.view();
  return folder::Charset().upper(path.substr(path.find_last_of("\\:") + 1));
}

}  // namespace

bool promotes(const Request& install) {
  return std::ranges::any_of(install.entries, [](const Entry& entry) {
    return entry.install_kind.whole() == install_kind::kTrial;
  });
}

std::optional<Successor> successor_of(const QueuedRequest& install,
                                      const std::vector<QueuedRequest>& requests) {
  if (!install.request) return std::nullopt;
  std::vector<std::string> backups;
  for (const Entry& entry : install.request->entries) backups.push_back(file_name(entry));

  for (const QueuedRequest& later : requests) {
    if (later.id <= install.id || !later.request) continue;
    const Request& request = *later.request;
    const bool removes = request.header.kind.kind() == Kind::remove;
    if (!removes && !promotes(request)) continue;
    const bool takes_them = std::ranges::any_of(request.entries, [&](const Entry& entry) {
      return std::ranges::count(backups, file_name(entry)) != 0;
    });
    const bool waiting = later.stage == Stage::waiting;
    const bool succeeded = later.stage == Stage::ended && !request.header.state.failed;
    if (takes_them && (waiting || succeeded)) return Successor{later.id, removes, waiting};
  }
  return std::nullopt;
}

std::vector<std::string> backup_files(const Request& install) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < install.entries.size(); ++i) {
    if (install.header.state.selected[i]) files.push_back('\\' + file_name(install.entries[i]));
  }
  return files;
}

std::optional<u32> unpacked_kilobytes(const std::filesystem::path& folder,
                                      const std::string& path) {
  pc::Pc pc({.drives = {{'C', {folder}}}}, {});
  pc.load(R"(C:\SERVER.EXE)");
  const std::string file = "C:" + path;
  pack::ListParameters list{.packed_file = file, .buffer_length = UINT32_MAX};
  if (pack::ask(pack::function::kList, list)) return std::nullopt;
  return u32((u64{list.listing.data_length} + 1023) / 1024);
}

}  // namespace server
