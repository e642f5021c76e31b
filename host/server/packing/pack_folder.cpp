#include "server/packing/pack_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>

#include "dbcs/library.h"
#include "folder/folder.h"
#include "pack/format.h"
#include "pack/service.h"
#include "pack/shared.h"
#include "pc/pc.h"
#include "server/packing/parameter_table.h"

namespace server {
namespace {

namespace fs = std::filesystem;
namespace attribute = machine::attribute;

// Drive C: is a scratch folder, and drive D: the source.
constexpr std::string_view kSourceRoot = R"(D:\)";
constexpr std::string_view kPackedFile = R"(C:\PACKED)";
constexpr const char* kPackedFileOnHost = "PACKED";
constexpr const char* kEverything = "*.*";
constexpr std::string_view kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "CLOCK$", "COM1",
                                         "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const u8 lead = text[i];
    const std::size_t length = lead < 0x80            ? 1
                               : lead >> 5 == 0b110   ? 2
                               : lead >> 4 == 0b1110  ? 3
                               : lead >> 3 == 0b11110 ? 4
                                                      : 0;
    if (length == 0 || text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((u8(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// What keeps a name from being one that DOS holds and shows as it is. The letters of the host's
// UTF-8 turn into other characters there, and so does any byte beyond ASCII where the country has
// no double-byte characters.
const char* obstacle_to_name(const std::string& name, const folder::Charset& charset) {
  const std::string stem = name.substr(0, name.find('.'));
  const bool beyond_ascii = std::ranges::any_of(name, [](u8 c) { return c > 0x7F; });
  if (!charset.is_name(name)) return "DOS needs an 8.3 name, such as LONGNAME.TXT";
  if (name.find(' ') != std::string::npos) return "a blank ends a name on DOS command lines";
  if (beyond_ascii && (charset.lead_bytes().empty() || is_utf8(name))) {
    return "DOS would show its letters beyond ASCII as other characters";
  }
  if (std::ranges::count(kDevices, stem) != 0) return "DOS keeps that name for a device";
  return nullptr;
}

// Goes through the source beforehand, because what DOS cannot see it leaves out without a word.
class Survey {
 public:
  Survey(const fs::path& source, fs::path left_out, folder::Charset charset)
      : charset_(charset), disk_(source, charset), left_out_(std::move(left_out)) {
    look_into(source, "");
  }

  std::size_t files = 0;
  std::string pack_list = pack::pack_item(pack::item_option::kTree, kEverything);

 private:
  void look_into(const fs::path& host_folder, const std::string& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry :
         std::set(fs::directory_iterator(host_folder), fs::directory_iterator())) {
      if (entry.path() == left_out_) continue;
      const std::string name = charset_.upper(entry.path().filename().string());
      const char* obstacle = names.insert(name).second
                                 ? obstacle_to(entry, directory, name)
                                 : "another name there differs from it only in case";
      if (obstacle) {
        throw std::runtime_error("cannot pack " + entry.path().string() + ": " + obstacle);
      }

      if (entry.is_directory()) {
        add_item_if_hidden(directory + name);
        look_into(entry.path(), directory + name + '\\');
      } else {
        ++files;
      }
    }
  }

  const char* obstacle_to(const fs::directory_entry& entry, const std::string& directory,
                          const std::string& name) const {
    const std::string longest = directory + name + (entry.is_directory() ? "\\*.*" : "");
    if (const char* obstacle = obstacle_to_name(name, charset_)) return obstacle;
    if (kSourceRoot.size() + longest.size() > pack::kLongestPath) return "too long a path for DOS";
    if (entry.is_symlink()) return "DOS has no symbolic links";
    if (access(entry.path().c_str(), R_OK) != 0) return "it cannot be read";
    if (entry.is_directory()) return nullptr;
    if (!entry.is_regular_file()) return "it is neither a file nor a folder";
    return entry.file_size() > std::numeric_limits<i32>::max() ? "too large for DOS" : nullptr;
  }

  // The walk of a tree does not enter such a directory unless an item names it.
  void add_item_if_hidden(const std::string& directory) {
    const auto status = disk_.status(directory);
    if (status && status->attributes & (attribute::kHidden | attribute::kSystem)) {
      pack_list += pack::pack_item(pack::item_option::kTree, directory + '\\' + kEverything);
    }
  }

  folder::Charset charset_;
  folder::Folder disk_;
  fs::path left_out_;
};

// A folder beside the file, so that the finished one can be renamed into place. Its name is not
// 8.3, which hides it from DOS and from the server.
class Scratch {
 public:
  explicit Scratch(const fs::path& file) {
    std::string name = file.parent_path() / ".skvr-pack-XXXXXX";
    if (!mkdtemp(name.data())) {
      throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
    }
    path = name;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }

  fs::path path;
};

void require_success(pack::Failure failure) {
  const auto [error, reason, detail] = failure;
  if (reason == pack::Reason::disk_full) throw std::runtime_error("the disk is full");
  if (reason == pack::Reason::none) return;
  throw std::runtime_error("packing failed with DOS error " + std::to_string(u16(error)) +
                           ", reason " + std::to_string(u16(reason)) + ", detail " +
                           std::to_string(u16(detail)));
}

void pack_on_a_pc(const fs::path& source, const fs::path& scratch, const Survey& survey,
                  const std::string& table, u16 country) {
  pc::Pc pc({.country = country, .drives = {{'C', {scratch}}, {'D', {source}}}}, {});
  pc.load(R"(C:\PACK.EXE)");
  _INITDBCS();

  pack::PackRecord record{.packed_file = kPackedFile,
                          .source_root = kSourceRoot,
                          .options = pack::PackRecord::kCompress,
                          .pack_list = survey.pack_list,
                          .parameter_table = table};
  require_success(pack::ask(pack::function::kPack, record));
  pack::ListParameters list{kPackedFile, std::numeric_limits<u32>::max()};
  require_success(pack::ask(pack::function::kList, list));
  if (list.listing.entry_count != survey.files) {
    throw std::runtime_error(source.string() + " changed while it was being packed; try again");
  }
}

// As an archiver does, packing makes no folder on the way to the file: a mistyped one would
// otherwise go unnoticed.
void require_folder_of(const fs::path& file) {
  fs::path missing = file.parent_path();
  if (missing.empty() || fs::is_directory(missing)) return;
  while (!missing.parent_path().empty() && !fs::exists(missing.parent_path())) {
    missing = missing.parent_path();
  }
  throw std::runtime_error(
      "cannot pack into " + file.string() +
      (fs::exists(missing) ? ": " + missing.string() + " is not a folder"
                           : ": there is no folder " + missing.string() + ", and pack makes none"));
}

// Where the change file goes: under its DOS name, in capitals, and in place of an earlier version
// of any spelling, so that the server never holds two files that DOS takes for one.
struct Destination {
  fs::path file;
  fs::path earlier;  // the name of the version that is replaced; `file` when there is none
};

Destination destination_of(const fs::path& given, const fs::path& to,
                           const folder::Charset& charset) {
  const std::string name = charset.upper(to.filename().string());
  const std::vector<std::string> earlier = folder::spellings(to.parent_path(), name, charset);
  if (earlier.size() > 1) {
    std::string names;
    for (const std::string& spelling : earlier) {
      names.append(names.empty() ? "" : " and ").append((given.parent_path() / spelling).string());
    }
    throw std::runtime_error("cannot pack into " + given.string() + ": " + names +
                             " are one name to DOS; delete all but the one to replace");
  }
  Destination destination{to.parent_path() / name,
                          to.parent_path() / (earlier.empty() ? name : earlier.front())};
  if (fs::exists(destination.earlier) && !fs::is_regular_file(destination.earlier)) {
    throw std::runtime_error((given.parent_path() / destination.earlier.filename()).string() +
                             " is not a file; give the change file's own name");
  }
  return destination;
}

// Whether DOS would find `file` under `source`.
bool is_visible_in(const fs::path& source, const fs::path& file, folder::Charset charset) {
  return fs::exists(file) && !file.lexically_relative(source).string().starts_with("..") &&
         charset.is_name(file.filename().string());
}

}  // namespace

Packed pack_folder(const fs::path& source, const fs::path& file, const PackOptions& options) {
  const std::string table = parameter_table(options.settings);
  if (source.empty()) {
    throw std::runtime_error("SOURCE_DIR is empty: name the folder with the files");
  }
  if (file.empty()) {
    throw std::runtime_error("FILE is empty: name the change file, such as APP.PKG");
  }
  if (!fs::is_directory(source)) {
    throw std::runtime_error(source.string() + " is not a folder: name the one with the files");
  }
  const fs::path from = fs::canonical(source);
  const fs::path to = fs::weakly_canonical(fs::absolute(file));
  if (!to.has_filename()) {
    throw std::runtime_error(file.string() + " is not a file; give the change file's own name");
  }
  const auto charset = folder::Charset::of_country(options.country);
  if (const char* obstacle = obstacle_to_name(charset.upper(to.filename().string()), charset)) {
    throw std::runtime_error("cannot pack into " + file.string() + ": " + obstacle);
  }
  require_folder_of(file);
  const auto [dos_file, earlier] = destination_of(file, to, charset);
  const Survey survey(from, earlier, charset);
  const Scratch scratch(to);

  // An earlier version within the source steps aside, so that it is not packed into its successor.
  const bool in_the_way = is_visible_in(from, earlier, charset);
  const fs::path aside = scratch.path / "earlier-version";
  if (in_the_way) fs::rename(earlier, aside);
  try {
    pack_on_a_pc(from, scratch.path, survey, table, options.country);
    fs::rename(scratch.path / kPackedFileOnHost, earlier);
  } catch (...) {
    if (in_the_way) fs::rename(aside, earlier);
    throw;
  }
  // The new version then takes the name in capitals, which nothing else has meanwhile.
  if (earlier != dos_file) fs::rename(earlier, dos_file);
  return {survey.files, file.parent_path() / dos_file.filename()};
}

}  // namespace server
