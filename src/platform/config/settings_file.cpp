#include "platform/config/settings_file.h"

#include <bitset>
#include <charconv>

#include "dbcs/text.h"
#include "platform/runtime/file.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

using dbcs::npos;

constexpr std::size_t kMaxLine = 259;
constexpr std::size_t kMaxPath = 79;
constexpr std::size_t kMaxDirectories = 64;  // from a path's first backslash to its last
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// A key sets either a path or a number.
struct Key {
  std::string_view name;
  std::string CUST_TBL::*path = nullptr;
  i32 CUST_TBL::*number = nullptr;
  i32 minimum = 0;
  i32 maximum = 0;
};
constexpr Key kKeys[] = {
    {.name = "MessageLogFile", .path = &CUST_TBL::message_log},
    {.name = "ErrorLogFile", .path = &CUST_TBL::error_log},
    {"AttachTimeout", nullptr, &CUST_TBL::attach_timeout, -1, 2'000'000'000},
};

std::string_view trimmed(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alphanumeric(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Error CheckPathName(std::string_view path) {
  constexpr std::string_view kForbidden = ";,=+/\"[]|<>*?";
  const std::size_t first = dbcs::find(path, '\\');
  const std::size_t last = dbcs::find_last(path, '\\');
  if (CheckName83(path.substr(last + 1)) == NameForm::bad) return Error::name_not_8_3;
  const bool bad = last - first + 1 > kMaxDirectories || path.size() > kMaxPath ||
                   dbcs::find_any(path, kForbidden) != npos ||
                   (first != npos && dbcs::find(path, ':', first) != npos);
  return bad ? Error::invalid_name : Error::none;
}

enum class Kind { directory, file, nothing, unreachable };

Kind PathKind(std::string_view path) {
  if (has_drive(path) && (path.size() == 2 || path.substr(2) == "\\")) return Kind::directory;
  u16 attributes = 0;
  const Error error = DosQFileMode(path, attributes);
  if (failed(error)) return error == Error::file_not_found ? Kind::nothing : Kind::unreachable;
  return attributes & machine::attribute::kDirectory ? Kind::directory : Kind::file;
}

// Whether a file of that name could be written in a directory that the path names.
bool is_usable(std::string_view path) {
  if (failed(CheckPathName(path))) return false;
  const Kind kind = PathKind(path);
  const std::string_view directory = parent_path(path);
  return (kind == Kind::file || kind == Kind::nothing) && !directory.empty() &&
         PathKind(directory) == Kind::directory;
}

// Each answers the message for a value that it refuses.

std::optional<Message> store_path(std::string_view value, std::string& target) {
  if (value.size() > kMaxPath) return Message::config_path_too_long;
  std::string path = dbcs::to_upper(value);
  if (!is_usable(path)) return Message::config_bad_path;
  target = std::move(path);
  return std::nullopt;
}

std::optional<Message> store_number(std::string_view value, const Key& key, i32& target) {
  if (value.size() > 1 && value[0] == '+' && is_digit(value[1])) value.remove_prefix(1);
  i32 number = 0;
  const char* const last = value.data() + value.size();
  const auto [end, problem] = std::from_chars(value.data(), last, number);
  if (value.empty() || end != last) return Message::config_not_a_number;
  if (problem != std::errc{} || number < key.minimum || number > key.maximum) {
    return Message::config_out_of_range;
  }
  target = number;
  return std::nullopt;
}

class Settings {
 public:
  explicit Settings(CUST_TBL& record) : record_(record) {}

  std::optional<ConfigError> take_line(std::string_view line) {
    ++line_number_;
    line = trimmed(line.substr(0, line.find("//")));
    if (line.empty()) return std::nullopt;

    const std::size_t equals = line.find('=');
    const std::string_view name = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    const auto commas = std::count(value.begin(), value.end(), ',');
    if (equals == npos || name.empty() || !std::all_of(name.begin(), name.end(), is_alphanumeric) ||
        commas > 1) {
      return in_this_line(Message::config_syntax_error);
    }

    const Key* const key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& row) {
      return dbcs::equal_ignoring_case(row.name, name);
    });
    if (key == std::end(kKeys)) return in_this_line(Message::config_unknown_key);
    // A line may give two values, but none of our keys takes a second.
    if (commas != 0) return in_this_line(Message::config_syntax_error);
    found_[key - kKeys] = true;

    const std::optional<Message> refusal = key->path != nullptr
                                               ? store_path(value, record_.*key->path)
                                               : store_number(value, *key, record_.*key->number);
    if (!refusal) return std::nullopt;
    if (refusal == Message::config_bad_path) return ConfigError{*refusal, std::string(key->name)};
    return in_this_line(*refusal);
  }

  std::optional<ConfigError> missing_key() const {
    for (std::size_t i = 0; i < found_.size(); ++i) {
      if (!found_[i]) return ConfigError{Message::config_key_missing, std::string(kKeys[i].name)};
    }
    return std::nullopt;
  }

 private:
  ConfigError in_this_line(Message message) const { return {message, decimal(line_number_)}; }

  CUST_TBL& record_;
  u32 line_number_ = 0;
  std::bitset<std::size(kKeys)> found_;
};

}  // namespace

std::optional<ConfigError> read_settings(std::string_view path, CUST_TBL& record) {
  Result<File> file = File::open(path);
  if (!file) return ConfigError{Message::config_unreadable};

  Settings settings(record);
  while (const std::optional<std::string> line = file->read_line(kMaxLine)) {
    if (std::optional<ConfigError> error = settings.take_line(*line)) return error;
  }
  if (failed(file->error())) return ConfigError{Message::config_unreadable};
  return settings.missing_key();
}

}  // namespace platform
