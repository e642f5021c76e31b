/*
 * Turns a pack list into entries of the packed file. PackList cuts the list into items, add_item
 * collects the directories of one item as nodes, and PackDirectory then searches each node and
 * hands its files to the writer. A node's name also goes into directories_, and its placement
 * holds the offset there. After an entry, checked looks at the packed file's drive as well, and
 * the first failure ends the walk. A backup does not take a missing directory for a failure.
 */
#include "pack/walk.h"

#include "dbcs/text.h"
#include "platform/runtime/text.h"

namespace pack {
namespace {

namespace attribute = machine::attribute;

constexpr const char* kEverything = "*.*";
// Where the protected-mode host keeps the extended attributes of a whole drive.
constexpr std::string_view kAttributeStore = "EA DATA. SF";

bool HasWildcard(std::string_view name) { return dbcs::find_any(name, "*?") != dbcs::npos; }

Failure search_failure(Error error) {
  const Reason reason =
      error == Error::path_not_found ? Reason::path_not_found : Reason::check_failed;
  return {error, reason, Detail::pack_directory};
}

}  // namespace

Failure Walk::PackList() {
  for (std::string_view list = record_.pack_list; !list.empty();) {
    // An item is an options byte, a path and a null. The look-up starts at 1 because an options
    // byte of 0 would otherwise pass for the end.
    const std::size_t end = list.find('\0', 1);
    if (end == std::string_view::npos) {
      return {Error::none, Reason::check_failed, Detail::pack_list};
    }
    if (auto failure = add_item(u8(list[0]), dbcs::to_upper(list.substr(1, end - 1)))) {
      return failure;
    }
    list.remove_prefix(end + 1);
  }
  return {};
}

Failure Walk::add_item(u8 options, std::string path) {
  if (path.starts_with('\\')) path.erase(0, 1);
  const std::string directory = path.substr(0, platform::AfterLastBackslash(path));
  const std::string pattern = path.substr(directory.size());

  nodes_.clear();
  if (!(options & item_option::kTree)) {
    AddListNode(directory, options);
  } else if (auto failure = WalkTree(directory, options)) {
    return failure;
  }
  // The tree has been walked to its end by now, so a failure in that walk leaves none of this
  // item's files packed.
  for (const Node& node : nodes_) {
    if (auto failure = PackDirectory(node, pattern)) return failure;
  }
  return {};
}

void Walk::AddListNode(const std::string& directory, u8 options) {
  nodes_.push_back({directory, {u32(directories_.size()), options}});
  directories_ += directory + '\0';
}

// A directory comes before its subdirectories. Hidden ones are not found.
Failure Walk::WalkTree(const std::string& directory, u8 options) {
  const std::string pattern = root_ + directory + kEverything;
  if (pattern.size() > kLongestPath) return {Error::none, Reason::check_failed, Detail::pack_walk};
  AddListNode(directory, options);

  platform::Search search(pattern, attribute::kDirectory);
  while (const auto entry = search.next()) {
    // DOS returns ordinary files for this attribute too, and the entries . and .. would lead the
    // recursion back into the same directory or upwards.
    if (!entry->is_directory() || entry->name.starts_with('.')) continue;
    if (auto failure = WalkTree(directory + entry->name + '\\', options)) return failure;
  }
  if (is_absent(search.error())) return {};
  return {search.error(), Reason::check_failed, Detail::pack_walk};
}

Failure Walk::PackDirectory(const Node& node, const std::string& pattern) {
  const std::string directory = root_ + node.directory;
  if (!is_dos_path(directory + pattern)) return search_failure(Error::name_not_8_3);
  if (auto failure = add_directory_itself(node)) return failure;

  bool matched = false;
  platform::Search search(directory + pattern, attribute::kAnyFile);
  while (const auto file = search.next()) {
    if (file->is_device()) continue;
    // Set ahead of the filters, so that a pattern whose files are all unchanged or left out does
    // not count as unmatched, which could fail the pack or add a delete entry.
    matched = true;
    const std::string path = directory + file->name;
    const bool unchanged = !(file->attributes & attribute::kArchive);
    if (unchanged && record_.options & PackRecord::kArchiveOnly) continue;
    if (is_left_out(path, file->name)) continue;
    // A file that is in the pack already counts as added.
    const Failure added = names_.NameSeen(directory, *file)
                              ? Failure{}
                              : writer_.AddFileEntry(node.placement, path, *file);
    if (auto failure = checked(added)) return failure;
  }

  // Only DOS's word that there is no such file may become a delete entry. A lost server must not.
  if (!ended_well(search)) return search_failure(search.error());
  return matched ? Failure{} : note_no_match(node, pattern);
}

Failure Walk::note_no_match(const Node& node, const std::string& pattern) {
  if (record_.options & PackRecord::kMustMatch) {
    return {Error::none, Reason::no_match, Detail::pack_directory};
  }
  const bool notes_absence =
      form_ == PackForm::backup || node.placement.item_options & item_option::kStampOnly;
  // A delete entry needs one definite name, which a pattern with wildcards does not give.
  if (!notes_absence || HasWildcard(pattern)) return {};
  if (is_left_out(root_ + node.directory + pattern, pattern)) return {};
  return checked(writer_.add_delete_entry(node.placement, pattern));
}

Failure Walk::add_directory_itself(const Node& node) {
  if (node.directory.empty()) return {};
  // Only a directory that was found is remembered, so a missing one is searched for again at its
  // next node.
  if (node.directory != last_found_) {
    const std::string path = root_ + node.directory.substr(0, node.directory.size() - 1);
    platform::Search search(path, attribute::kDirectory);
    if (!search.next()) return ended_well(search) ? Failure{} : search_failure(search.error());
    last_found_ = node.directory;
  }
  return checked(writer_.AddDirectoryEntry(node.placement));
}

// A full disk ends the walk at the entry that filled it, before the rest is read and coded. Nothing
// is flushed for the question: what still lies in the buffer reports itself when it is written.
Failure Walk::checked(Failure entry) const {
  if (entry) return entry;
  const auto space = drive_space(record_.packed_file);
  if (!space) return {space.error(), Reason::check_failed, Detail::pack_directory};
  if (space->free_units == 0) return {Error::disk_full, Reason::disk_full, Detail::pack_directory};
  return {};
}

// A backup's directories need not exist yet.
bool Walk::ended_well(const platform::Search& search) const {
  return form_ == PackForm::backup ? is_absent(search.error()) : !search.broke_off();
}

bool Walk::is_left_out(const std::string& path, std::string_view name) const {
  if (dbcs::equal_ignoring_case(name, kAttributeStore)) return true;
  // Comparing the last parts first spares the work of two canonical names for a file that is
  // called something else. If either canonical name cannot be had, the file is not left out.
  if (!dbcs::equal_ignoring_case(name, platform::last_part(record_.packed_file))) return false;
  const auto ours = platform::canonical_name(record_.packed_file);
  const auto its = platform::canonical_name(path);
  return ours && its && *ours == *its;
}

}  // namespace pack
