#include "platform/config/loader_line.h"

#include "dbcs/text.h"
#include "platform/calls/drives.h"
#include "platform/runtime/text_file.h"

namespace platform {
namespace {

using dbcs::npos;

constexpr std::size_t kMaxLine = 128;
constexpr std::size_t kNameSize = 8;
constexpr std::size_t kTimeoutSize = 5;

// `option` runs from its slash to the end of the line.
LoaderResult take_option(std::string_view option, LoaderLine& options) {
  constexpr std::size_t kValueStart = 3;  // behind "/X="
  if (option.size() < kValueStart || option[kValueStart - 1] != '=') {
    return LoaderResult::bad_syntax;
  }
  std::string_view value = option.substr(kValueStart);
  if (value.starts_with(' ')) return LoaderResult::bad_syntax;
  value = value.substr(0, value.find_first_of(" \n"));

  switch (option[1]) {
    case 'S': options.server = value.substr(0, kNameSize); break;
    case 'R': options.requester = value.substr(0, kNameSize); break;
    case 'U': options.user = value.substr(0, kNameSize); break;
    case 'A': options.adapter = value.substr(0, 1); break;
    case 'T': {
      const std::size_t comma = value.find(',');
      if (comma == npos) return LoaderResult::bad_syntax;
      options.timeouts[0] = value.substr(0, std::min(comma, kTimeoutSize));
      options.timeouts[1] = value.substr(comma + 1, kTimeoutSize);
      break;
    }
    default: return LoaderResult::unknown_option;
  }
  return LoaderResult::found;
}

}  // namespace

LoaderResult ReadLoaderLine(LoaderLine& options) {
  Result<TextFile> file = TextFile::open(on_boot_drive("AUTOEXEC.BAT"));
  if (!file) return LoaderResult::no_file;

  LoaderResult result = LoaderResult::no_line;
  while (const std::optional<std::string> read = file->read_line(kMaxLine)) {
    const std::string line = dbcs::to_upper(*read);
    if (dbcs::find(line, kLoaderName) == npos || dbcs::find(line, kRemark) != npos) continue;
    result = LoaderResult::found;
    for (std::size_t slash = 0; (slash = line.find('/', slash)) != npos; ++slash) {
      result = take_option(std::string_view(line).substr(slash), options);
      if (result != LoaderResult::found) return result;
    }
  }
  return failed(file->error()) ? LoaderResult::no_file : result;
}

}  // namespace platform
