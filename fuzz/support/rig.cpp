/*
 * Builds the folders of a workstation and a server, and finds and undoes what an input changes in
 * them. remember() ages the files and keeps a stamp of each entry, with the contents of files.
 * put_back() takes a new survey, compares the stamps in both directions, removes what is new or
 * changed and then writes the remembered state again. The remembered state itself is not altered,
 * so one remember() serves many inputs.
 */
#include "support/rig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "pack/format.h"
#include "redirector/state.h"
#include "server/resources.h"
#include "support/target.h"

namespace fuzz {
namespace {

constexpr u16 kUnitedStates = 1;
constexpr u16 kJapan = 81;

// A file's time moves in coarse steps, so a write shows only against a time of long ago.
void backdate(const fs::path& file) {
  constexpr timespec kLongAgo[2] = {{.tv_sec = 700'000'000}, {.tv_sec = 700'000'000}};
  utimensat(AT_FDCWD, file.c_str(), kLongAgo, 0);
}

std::string stamp_of(const fs::path& path) {
  // lstat looks at a link itself, so a link put in a file's place shows in the mode.
  struct stat status {};
  lstat(path.c_str(), &status);
  // One byte more than is ever read, so the text stays terminated; without the attribute it is
  // empty.
  char attributes[8] = {};
  lgetxattr(path.c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
  std::string stamp = std::to_string(status.st_mode) + ' ' + attributes;
  // A folder's size and time move when something is made inside it, which would make an allowed
  // new file look like a change of its folder.
  if (S_ISDIR(status.st_mode)) return stamp;
  return stamp + ' ' + std::to_string(status.st_size) + ' ' + std::to_string(status.st_mtime);
}

}  // namespace

bool is_within(std::string_view path, std::string_view folder) {
  // The next character must be a slash, so "SERVER/IMAGEAB" does not lie in "SERVER/IMAGEA".
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

Rig::Rig() {
  config.drives.at('C').size = kDiskSize;
  add_drive('D').size = kDiskSize;
  server::make_resources(server());
  server::workstation_folder(server(), "WS01");
  for (const char* folder : {".", "C", "D", "D/OTHER", "SERVER", "SERVER/REQREPLY/WS02"}) {
    test::write_file(root() / folder / "KEEP.DAT", kSecret);
  }
  write(R"(D:\APP\README.TXT)", std::string(500, 'o'));
  write(R"(D:\APP\BIN\APP.EXE)", "the old program");
  // Read-only, so that replacing the old program has to cope with a file that refuses writing.
  fs::permissions(host_path(R"(D:\APP\BIN\APP.EXE)"), fs::perms::owner_read);
  write(R"(D:\APP\OLD.DAT)", "dropped");
  test::write_file(server() / "FILESERV/APP.PKG", packed({.options = pack::PackRecord::kCompress}));
}

void Rig::start(bool double_byte) {
  config.country = double_byte ? kJapan : kUnitedStates;
  // Must precede the start, or the redirector would go on with the state of the run before.
  redirector::state = {};
  AgentWorkstation::start();
}

std::string Rig::packed(pack::PackRecord record) {
  std::string text;
  // The number runs from 0 to 6 and begins again, so the text repeats itself and gives compression
  // something to do.
  for (int line = 0; line < 40; ++line) text += "the new text, " + std::to_string(line % 7);
  write(R"(C:\NEW\README.TXT)", text);
  write(R"(C:\NEW\BIN\APP.EXE)", "MZ");
  write(R"(C:\NEW\DOC\EMPTY.TXT)", "");
  start();

  // Built before record.pack_list is replaced, because the caller's own items are appended to it.
  const std::string list = pack::pack_item(pack::item_option::kTree, "*.*") +
                           pack::pack_item(pack::item_option::kStampOnly, "OLD.DAT") +
                           std::string(record.pack_list);
  record.packed_file = R"(C:\NEW.PKG)";
  record.source_root = R"(C:\NEW)";
  record.pack_list = list;
  require(!call(pack::function::kPack, record), "the new version cannot be packed");
  std::string file = read(record.packed_file);
  // The package and its source are removed again, so only the returned contents remain of them.
  fs::remove(host_path(record.packed_file));
  fs::remove_all(host_path(record.source_root));
  return file;
}

std::map<std::string, std::string> Rig::files(std::string_view folder) const {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root() / folder)) {
    if (entry.is_regular_file()) found[entry.path()] = test::read_file(entry);
  }
  return found;
}

std::map<std::string, Rig::Item> Rig::survey() const {
  // Skips the root and its slash, which leaves keys such as "D/APP/README.TXT".
  const std::size_t start = root().native().size() + 1;
  std::map<std::string, Item> items;
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    items[entry.path().native().substr(start)] = {stamp_of(entry), entry.is_directory()};
  }
  return items;
}

void Rig::remember() {
  // Ageing comes before the survey, so that the stamps hold the old time.
  for (const auto& [path, content] : files("")) backdate(path);
  remembered_ = survey();
  for (auto& [path, item] : remembered_) {
    if (item.is_folder) continue;
    item.content = test::read_file(root() / path);
    item.permissions = fs::status(root() / path).permissions();
  }
}

void Rig::put_back(const std::function<bool(const std::string&)>& allowed) {
  const std::map<std::string, Item> now = survey();
  const auto differs = [&](const std::string& path, const Item& item, const auto& others) {
    const auto other = others.find(path);
    if (other != others.end() && other->second.stamp == item.stamp) return false;
    // A change that is not allowed ends the process here, before this entry is restored.
    if (!allowed(path)) finding(path + " was changed");
    return true;
  };

  bool folder_removed = false;
  for (const auto& [path, item] : now) {
    if (!differs(path, item, remembered_)) continue;
    fs::remove_all(root() / path);
    folder_removed |= item.is_folder && remembered_.contains(path);
  }
  // The map is sorted, so a folder comes before its contents and exists when they are written.
  for (const auto& [path, item] : remembered_) {
    const bool gone = differs(path, item, now) || (folder_removed && !fs::exists(root() / path));
    if (!gone) continue;
    if (item.is_folder) {
      fs::create_directory(root() / path);
    } else {
      // The permissions may forbid writing, so they follow the contents; the time comes last
      // because writing moves it.
      test::write_file(root() / path, item.content);
      fs::permissions(root() / path, item.permissions);
      backdate(root() / path);
    }
  }
}

}  // namespace fuzz
