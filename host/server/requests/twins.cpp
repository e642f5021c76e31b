#include "server/requests/twins.h"

#include <optional>
#include <stdexcept>

#include "folder/folder.h"

namespace server {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> twin_words(const fs::path& root, std::string_view path) {
  const folder::Result<std::vector<std::string>> twins = folder::Folder(root).twins(path);
  if (!twins || twins->empty()) return std::nullopt;
  std::string names;
  for (const std::string& twin : *twins) {
    names.append(names.empty() ? "" : " and ").append((root / twin).string());
  }
  return names + " are one name to DOS, and the server serves the first";
}

std::string_view without_blanks(std::string_view field) {
  return field.substr(0, field.find_last_not_of(' ') + 1);
}

}  // namespace

void refuse_twins(const fs::path& root, const std::string& path, const std::string& given) {
  if (const std::optional<std::string> words = twin_words(root, path)) {
    throw std::runtime_error("'" + given + "' is ambiguous: " + *words +
                             "; delete or rename the others");
  }
}

std::vector<std::string> twin_lines(const fs::path& server, const QueuedRequest& queued) {
  std::vector<std::string> lines;
  if (queued.stage != Stage::waiting || !queued.request) return lines;
  const Request& request = *queued.request;
  std::vector<std::string_view> files;
  for (const control::Entry& entry : request.entries) {
    if (entry.install_kind.whole() == control::install_kind::kUnpack) {
      files.push_back(entry.change_file.view());
    }
  }
  if (request.program) files.push_back(request.program->program.view());

  const std::string_view file_server = without_blanks(request.header.file_server_path.view());
  for (std::string_view file : files) {
    if (!file.starts_with(file_server)) continue;
    file.remove_prefix(file_server.size());
    if (const std::optional<std::string> words = twin_words(server / "FILESERV", file)) {
      lines.push_back(*words);
    }
  }
  return lines;
}

}  // namespace server
