#include "control/directories.h"

#include <array>

#include "dbcs/text.h"
#include "platform/blocks/pair.h"
#include "platform/calls/process.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/text.h"

namespace control {
using namespace platform;
namespace {

// "C:" counts as well: it is the root unless somebody has changed directory, and never a target.
bool is_whole_drive(std::string_view path) {
  const std::string_view drive = has_drive(path) ? path.substr(0, 2) : "";
  if (path.find_first_not_of("\\/", drive.size()) == dbcs::npos) return true;
  // Only DOS can tell where "C:\APP\.." leads. It has the root's name of a server's drive too.
  const std::string root = std::string(drive) + '\\';
  const auto bare = [](std::string name) {
    if (dbcs::ends_with_backslash(name)) name.pop_back();
    return name;
  };
  const auto name = canonical_name(path);
  return name && bare(*name) == bare(canonical_name(root).value_or(root));
}

void remove_tree(const std::string& directory, TreeRemoval& outcome) {
  const auto stop = [&](u16 severity, Error error) { outcome = {severity, true, error}; };

  Search search(join_path(directory, "*.*"), machine::attribute::kDirectory);
  while (const auto entry = search.next()) {
    if (entry->name.starts_with('.')) continue;
    if (!entry->is_directory()) {
      stop(severity::kBadRequest, Error::none);
      continue;
    }
    TreeRemoval below;
    remove_tree(join_path(directory, entry->name), below);
    if (below.severity != severity::kOk) stop(below.severity, below.error);
    if (below.severity == severity::kWarning) break;
    if (below.severity == severity::kOk && !below.removed) {
      stop(severity::kConditional, below.error);
    }
  }
  if (search.broke_off()) {
    outcome = {severity::kWarning, search.error() != Error::path_not_found, search.error()};
  }

  const Error refusal = remove_directory(directory);
  outcome.removed = !failed(refusal);
  if (outcome.severity == severity::kOk) outcome.error = refusal;
}

}  // namespace

TreeRemoval RemoveEmptyTree(std::string_view directory) {
  if (is_whole_drive(directory)) return {severity::kBadRequest, true};
  TreeRemoval outcome;
  remove_tree(std::string(directory), outcome);
  return outcome;
}

bool RemoveDir(std::string_view directory) { return !failed(remove_directory(directory)); }

Error LoadDbcsRanges() {
  std::array<u8, 10> ranges{};
  return DosGetDBCSEv({}, ranges);
}

}  // namespace control
