#include "platform/config/settings_file.h"

#include <charconv>
#include <vector>

#include "dbcs/text.h"
#include "platform/config/file_path.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_file.h"

namespace platform {
namespace {

using dbcs::npos;

constexpr std::size_t kMaxLine = 259;
constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view trimmed(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alphanumeric(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Assignment {
  std::string_view name;
  std::string_view first;
  std::optional<std::string_view> second;
};

// "name = first" or "name = first, second"; nothing for any other line.
std::optional<Assignment> parse(std::string_view line) {
  const std::size_t equals = line.find('=');
  const std::string_view name = trimmed(line.substr(0, equals));
  if (equals == npos || name.empty() || !std::all_of(name.begin(), name.end(), is_alphanumeric)) {
    return std::nullopt;
  }
  const std::string_view values = line.substr(equals + 1);
  const std::size_t comma = values.find(',');
  if (comma != values.rfind(',')) return std::nullopt;
  Assignment assignment{name, trimmed(values.substr(0, comma)), std::nullopt};
  if (comma != npos) assignment.second = trimmed(values.substr(comma + 1));
  return assignment;
}

// Each answers the message for a value that it refuses.

std::optional<Message> store_path(std::string_view value, std::string& target) {
  if (value.size() > path_limit::kWhole) return Message::config_path_too_long;
  std::string path = dbcs::to_upper(value);
  if (!is_usable_file_path(path)) return Message::config_bad_path;
  target = std::move(path);
  return std::nullopt;
}

std::optional<Message> store_number(std::string_view value, const SettingValue& rule, i32& target) {
  if (value.size() > 1 && value[0] == '+' && is_digit(value[1])) value.remove_prefix(1);
  i32 number = 0;
  const char* const last = value.data() + value.size();
  const auto [end, problem] = std::from_chars(value.data(), last, number);
  if (value.empty() || end != last) return Message::config_not_a_number;
  if (problem != std::errc{} || number < rule.minimum || number > rule.maximum) {
    return Message::config_out_of_range;
  }
  target = number;
  return std::nullopt;
}

class Settings {
 public:
  Settings(CUST_TBL& record, std::span<const SettingKey> keys)
      : record_(record), keys_(keys), found_(keys.size()) {}

  std::optional<ConfigError> take_line(std::string_view line) {
    ++line_number_;
    line = trimmed(line.substr(0, line.find("//")));
    if (line.empty()) return std::nullopt;
    const std::optional<Assignment> given = parse(line);
    if (!given) return in_this_line(Message::config_syntax_error);

    const auto key = std::find_if(keys_.begin(), keys_.end(), [&](const SettingKey& row) {
      return dbcs::equal_ignoring_case(row.name, given->name);
    });
    if (key == keys_.end()) return in_this_line(Message::config_unknown_key);
    if (given->second && !key->second) return in_this_line(Message::config_syntax_error);
    found_[key - keys_.begin()] = true;

    std::optional<Message> refusal = store(given->first, key->first);
    if (!refusal && key->second) refusal = store(given->second.value_or(""), *key->second);
    if (!refusal) return std::nullopt;
    if (refusal == Message::config_bad_path) return ConfigError{*refusal, std::string(key->name)};
    return in_this_line(*refusal);
  }

  std::optional<ConfigError> missing_key() const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (!found_[i]) return ConfigError{Message::config_key_missing, std::string(keys_[i].name)};
    }
    return std::nullopt;
  }

 private:
  std::optional<Message> store(std::string_view value, const SettingValue& rule) {
    return rule.type == "%file" ? store_path(value, record_.*rule.path)
                                : store_number(value, rule, record_.*rule.number);
  }

  ConfigError in_this_line(Message message) const { return {message, decimal(line_number_)}; }

  CUST_TBL& record_;
  std::span<const SettingKey> keys_;
  std::vector<bool> found_;
  u32 line_number_ = 0;
};

}  // namespace

std::optional<ConfigError> read_settings(std::string_view path, CUST_TBL& record,
                                         std::span<const SettingKey> keys) {
  Result<TextFile> file = TextFile::open(path);
  if (!file) return ConfigError{Message::config_unreadable};

  Settings settings(record, keys);
  while (const std::optional<std::string> line = file->read_line(kMaxLine)) {
    if (std::optional<ConfigError> error = settings.take_line(*line)) return error;
  }
  if (failed(file->error())) return ConfigError{Message::config_unreadable};
  return settings.missing_key();
}

}  // namespace platform
