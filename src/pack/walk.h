// Working through a pack list: finds the files that its items name and has each one added.
#pragma once

#include <string>
#include <vector>

#include "pack/entry_writer.h"
#include "pack/name_table.h"
#include "pack/operations.h"

namespace pack {

class Walk {
 public:
  // `root` ends with a backslash. The record and the writer must outlast the walk.
  Walk(const PackRecord& record, PackForm form, std::string root, EntryWriter& writer)
      : record_(record), form_(form), root_(std::move(root)), writer_(writer) {}

  // A failure has its detail.
  Failure PackList();
  // The paths that the entries point into, as the packed file holds them.
  const std::string& directories() const { return directories_; }

 private:
  // A directory that is to be searched, relative to the root and with its last backslash.
  struct Node {
    std::string directory;
    Placement placement;
  };

  Failure add_item(u8 options, std::string path);
  void AddListNode(const std::string& directory, u8 options);
  Failure WalkTree(const std::string& directory, u8 options);
  Failure PackDirectory(const Node& node, const std::string& pattern);
  Failure note_no_match(const Node& node, const std::string& pattern);
  Failure add_directory_itself(const Node& node);
  // After an entry: its own failure, else that of the packed file's drive: not told, or full.
  Failure checked(Failure entry) const;
  bool ended_well(const platform::Search& search) const;
  bool is_left_out(const std::string& path, std::string_view name) const;

  const PackRecord& record_;
  const PackForm form_;
  const std::string root_;
  EntryWriter& writer_;
  std::vector<Node> nodes_;  // of the item in hand
  NameTable names_;
  std::string directories_;
  std::string last_found_;  // a backup names a directory once for each of its files
};

}  // namespace pack
