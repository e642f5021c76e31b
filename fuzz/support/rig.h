// A workstation and a server's folders, which are watched and put back after every input.
//
// Paths of the host count from the folder that holds both, as in "D/APP/README.TXT" and
// "SERVER/FILESERV". All that the system does is seen from there, not through its own DOS.
#pragma once

#include <functional>
#include <map>

#include "pack/service.h"
#include "support/agent_workstation.h"

namespace fuzz {

namespace fs = std::filesystem;

// In a file that nothing has any business with.
constexpr std::string_view kSecret = "for nobody's eyes";
// Disks are small, so that no input can keep us busy filling one.
constexpr u64 kDiskSize = 256 * 1024;

// Whether `path` is `folder` or lies in it.
bool is_within(std::string_view path, std::string_view folder);

class Rig : public test::AgentWorkstation {
 public:
  static constexpr std::string_view kTarget = R"(D:\APP)";

  // The target holds an old version of a product, FILESERV the new one as APP.PKG, and there are
  // files named KEEP.DAT all around. Add what is needed, then call remember().
  Rig();

  fs::path root() const { return config.drives.at('C').folder.parent_path(); }
  fs::path server() const { return root() / "SERVER"; }

  // As start(), with a redirector that has never run, in a country with or without lead bytes.
  void start(bool double_byte = false);
  // Packs the new version, and answers the file. The record needs no source and no name.
  std::string packed(pack::PackRecord record);

  // The files under a folder, with their contents.
  std::map<std::string, std::string> files(std::string_view folder) const;

  void remember();
  // Undoes every change since remember(). One for which `allowed` answers false is a finding.
  void put_back(const std::function<bool(const std::string& path)>& allowed);

 private:
  struct Item {
    std::string stamp;  // differs after any change
    bool is_folder;
    std::string content;
    fs::perms permissions;
  };

  std::map<std::string, Item> survey() const;

  std::map<std::string, Item> remembered_;
};

// Runs a function of the packed-file service that answers in one call.
template <class Parameters>
pack::Failure call(u16 function, Parameters& parameters) {
  pack::Request request{.function = function, .parameters = &parameters};
  pack::Query2(request);
  return request.failure;
}

}  // namespace fuzz
