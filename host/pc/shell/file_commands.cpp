#include "pc/shell/file_commands.h"

#include "pc/dos/open_files.h"
#include "pc/exec/dos_calls.h"
#include "pc/shell/words.h"

namespace pc::shell {
namespace {

using calls::Content;
using calls::File;
using folder::Charset;
using folder::Result;
using machine::Error;
using machine::Function;
using Names = std::vector<std::string>;

constexpr std::size_t kPiece = 0x8000;

// The arguments, but for the switches that change nothing here. With any other switch, none.
Names names_in(std::string_view arguments) {
  Names names;
  while (!(arguments = skip(arguments, kSeparators)).empty()) {
    const bool is_switch = arguments.starts_with('/');
    arguments.remove_prefix(is_switch ? 1 : 0);
    const std::string_view word = take_word(arguments, " \t,;=/");
    const bool harmless = word.size() == 1 && word.find_first_of("ABVYabvy") == 0;
    if (is_switch && !harmless) return {};
    if (!is_switch) names.emplace_back(word);
  }
  return names;
}

std::string beside(const Charset& charset, std::string_view path, std::string_view name) {
  path.remove_suffix(last_name(charset, path).size());
  return std::string(path).append(name);
}

bool names_directory(const Charset& charset, std::string_view path) {
  return last_name(charset, path).empty() || calls::is_directory(path);
}

// The files that an argument means: itself, those that match it, or all that it holds.
Result<Names> files_of(const Charset& charset, std::string pattern) {
  if (names_directory(charset, pattern)) pattern = joined(charset, pattern, "*.*");
  if (!folder::has_wildcards(pattern)) return Names{pattern};
  Result<Names> names = calls::find(pattern);
  if (!names) return names;
  for (std::string& name : *names) name = beside(charset, pattern, name);
  return names;
}

// A new name, whose wildcards stand for the characters of the old one.
std::string filled_in(std::string_view pattern, std::string_view old_name) {
  if (!folder::has_wildcards(pattern)) return std::string(pattern);
  machine::DirectoryName name = folder::directory_form(pattern);
  const machine::DirectoryName old = folder::directory_form(old_name);
  for (std::size_t i = 0; i < sizeof name; ++i) {
    if (name.chars[i] == '?') name.chars[i] = old.chars[i];
  }
  return folder::dotted_form(name);
}

Error pour(const File& source, u16 target, Content content) {
  for (;;) {
    const Result<std::string> piece = source.read(kPiece);
    if (!piece) return piece.error();
    const std::size_t end = content == Content::text ? piece->find(calls::kEndOfText) : kPiece;
    const std::string data = piece->substr(0, end);
    const Error error = calls::write(target, data);
    if (failed(error) || data.size() < kPiece) return error;
  }
}

bool same_file(std::string_view one, std::string_view other) {
  const Result<std::string> first = calls::canonical_name(one);
  const Result<std::string> second = calls::canonical_name(other);
  return first && second && *first == *second;
}

// Several sources are joined. The first of several may be the target, which is then added to.
Error copy_to(std::span<const std::string> sources, const std::string& target, Content content) {
  const bool append = sources.size() > 1 && same_file(sources.front(), target);
  if (append) sources = sources.subspan(1);
  // The target is not touched before every source is known to be there.
  for (const std::string& source : sources) {
    if (same_file(source, target)) return Error::access_denied;
    if (const Result<File> file = File::open(source); !file) return file.error();
  }

  Result<File> out = append ? File::open_at_end(target, content) : File::create(target);
  if (!out) return out.error();
  const bool keeps_time = !append && sources.size() == 1 && !out->is_device();
  Error error = Error::none;
  for (const std::string& source : sources) {
    if (failed(error)) break;
    const Result<File> in = File::open(source);
    error = in ? pour(*in, out->handle(), content) : in.error();
    if (!failed(error) && keeps_time && !in->is_device()) error = out->take_time_of(*in);
  }
  const Error closing = out->close();
  if (!failed(error)) error = closing;
  if (failed(error) && !append) calls::with_name(Function::remove, target);
  return error;
}

Result<Names> files_of_all(const Charset& charset, std::span<const std::string> patterns) {
  Names all;
  for (const std::string& pattern : patterns) {
    const Result<Names> files = files_of(charset, pattern);
    if (!files) return files.error();
    all.insert(all.end(), files->begin(), files->end());
  }
  return all;
}

// COPY SOURCE [+ SOURCE]... [TARGET]. Files that are joined are texts, unless /B is given.
Error copy(const Charset& charset, std::string_view arguments) {
  std::string spaced(arguments);
  const auto count = std::size_t(std::count(spaced.begin(), spaced.end(), '+')) + 1;
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  const Names names = names_in(spaced);
  if (names.size() != count && names.size() != count + 1) return Error::invalid_parameter;
  const Result<Names> sources = files_of_all(charset, std::span(names).first(count));
  if (!sources) return sources.error();

  std::string target = names.size() > count ? names.back() : "";
  if (count > 1 && target.empty()) target = sources->front();
  if (names_directory(charset, target)) target = joined(charset, target, "*.*");
  const auto target_for = [&](const std::string& source) {
    const std::string name = filled_in(last_name(charset, target), last_name(charset, source));
    return beside(charset, target, name);
  };
  if (sources->size() > 1 && (count > 1 || !folder::has_wildcards(target))) {
    const bool binary = charset.upper(arguments).find("/B") != std::string::npos;
    return copy_to(*sources, target_for(sources->front()),
                   binary ? Content::binary : Content::text);
  }
  for (const std::string& source : *sources) {
    const Error error = copy_to({&source, 1}, target_for(source), Content::binary);
    if (failed(error)) return error;
  }
  return Error::none;
}

// Applies `action` to each file that the first of exactly `count` arguments means.
template <class Action>
Error for_each_file(const Charset& charset, const Names& names, std::size_t count, Action action) {
  if (names.size() != count) return Error::invalid_parameter;
  const Result<Names> files = files_of(charset, names[0]);
  if (!files) return files.error();
  for (const std::string& file : *files) {
    if (const Error error = action(file); failed(error)) return error;
  }
  return Error::none;
}

Error erase(const Charset& charset, std::string_view arguments) {
  return for_each_file(charset, names_in(arguments), 1, [](const std::string& file) {
    return calls::with_name(Function::remove, file);
  });
}

Error rename(const Charset& charset, std::string_view arguments) {
  const Names names = names_in(arguments);
  if (names.size() != 2 || last_name(charset, names[1]) != names[1]) {
    return Error::invalid_parameter;
  }
  if (names_directory(charset, names[0])) return Error::file_not_found;
  return for_each_file(charset, names, 2, [&](const std::string& file) {
    const std::string name = filled_in(names[1], last_name(charset, file));
    return calls::rename(file, beside(charset, file, name));
  });
}

Error type(const Charset& charset, std::string_view arguments) {
  return for_each_file(charset, names_in(arguments), 1, [](const std::string& name) {
    const Result<File> file = File::open(name);
    return file ? pour(*file, dos::kStandardOutput, Content::text) : file.error();
  });
}

template <Function function>
Error on_directory(const Charset&, std::string_view arguments) {
  const Names names = names_in(arguments);
  return names.size() == 1 ? calls::with_name(function, names[0]) : Error::invalid_parameter;
}

Error change_directory(const Charset& charset, std::string_view arguments) {
  const Names names = names_in(arguments);
  const bool asks = skip(arguments).empty() || (names.size() == 1 && names[0].ends_with(':'));
  if (!asks) return on_directory<Function::change_directory>(charset, arguments);
  const Result<std::string> path = calls::current_directory(names.empty() ? '\0' : names[0][0]);
  return path ? calls::write(dos::kStandardOutput, *path + "\r\n") : path.error();
}

constexpr auto kMakeDirectory = on_directory<Function::make_directory>;
constexpr auto kRemoveDirectory = on_directory<Function::remove_directory>;

// clang-format off
constexpr std::pair<std::string_view, FileCommand> kCommands[] = {
    {"CD",   change_directory}, {"CHDIR",  change_directory},
    {"MD",   kMakeDirectory},   {"MKDIR",  kMakeDirectory},
    {"RD",   kRemoveDirectory}, {"RMDIR",  kRemoveDirectory},
    {"DEL",  erase},            {"ERASE",  erase},
    {"REN",  rename},           {"RENAME", rename},
    {"COPY", copy},
    {"TYPE", type},
};
// clang-format on

}  // namespace

FileCommand file_command(std::string_view name) {
  for (const auto& [known, command] : kCommands) {
    if (known == name) return command;
  }
  return nullptr;
}

std::string_view last_name(const Charset& charset, std::string_view path) {
  return charset.split(path, "\\:").back();
}

std::string joined(const Charset& charset, std::string_view directory, std::string_view name) {
  return std::string(directory)
      .append(last_name(charset, directory).empty() ? "" : "\\")
      .append(name);
}

}  // namespace pc::shell
