#include "server/packing/parameter_table.h"

#include <algorithm>
#include <stdexcept>

#include "folder/names.h"

namespace server {
namespace {

constexpr std::size_t kLongestText = 255;
constexpr std::size_t kEndOfList = 0xFFFF;

// Named things in the order in which they were first mentioned.
template <class T>
struct Named : std::vector<std::pair<std::string, T>> {
  bool contains(const std::string& name) const {
    return std::ranges::count(*this, name, &std::pair<std::string, T>::first) != 0;
  }
  T& operator[](const std::string& name) {
    const auto is_it = [&](const auto& item) { return item.first == name; };
    const auto found = std::find_if(this->begin(), this->end(), is_it);
    return (found != this->end() ? *found : this->emplace_back(name, T{})).second;
  }
};

std::string word(std::size_t value) {
  return std::string(machine::as_text(machine::bytes_of(machine::le16(u16(value)))));
}

std::string text(const std::string& content) {
  if (content.size() > kLongestText) {
    throw std::runtime_error("--set: more than 255 characters in " + content);
  }
  return word(content.size()) + content + '\0';
}

// The keys whose value is the name of a program that the workstation runs.
using Key = std::pair<std::string_view, std::string_view>;  // its section, and its own name
constexpr Key kProgramKeys[] = {{"INSTALL", "PROGRAM"}};

[[noreturn]] void refuse_no_program(const std::string& key) {
  throw std::runtime_error("--set " + key + " names no program: give one, such as '" + key +
                           R"(=$(TARGETDIR)\SETUP.EXE', or leave the key out)");
}

// The workstation would hand such a name over, and only learn there that nothing can be run.
void require_programs(const Named<Named<std::string>>& sections) {
  for (const auto& [section, keys] : sections) {
    for (const auto& [key, value] : keys) {
      const bool names_a_program = std::ranges::count(kProgramKeys, Key(section, key)) != 0;
      if (names_a_program && value.find_first_not_of(" \t") == std::string::npos) {
        refuse_no_program(std::string(section).append(".").append(key));
      }
    }
  }
}

// Behind the distance to the next one.
std::string record(const std::string& content) { return word(content.size() + 2) + content; }

}  // namespace

std::string parameter_table(const std::vector<std::string>& settings) {
  if (settings.empty()) return {};
  Named<Named<std::string>> sections;
  for (const std::string& setting : settings) {
    const std::size_t dot = setting.find('.');
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos || dot == 0 || dot >= equals || dot + 1 == equals) {
      throw std::runtime_error("--set takes SECTION.KEY=VALUE, not " + setting);
    }
    const std::string name = folder::Charset().upper(setting.substr(0, equals));
    Named<std::string>& keys = sections[name.substr(0, dot)];
    const std::string key = name.substr(dot + 1);
    if (keys.contains(key))
      throw std::runtime_error("--set gives " + name + " twice: give it once");
    keys[key] = setting.substr(equals + 1);
  }

  require_programs(sections);

  std::string table;
  for (const auto& [section, keys] : sections) {
    std::string content = text(section);
    for (const auto& [key, value] : keys) content += record(text(key) + text(value));
    table += record(content + word(kEndOfList));
  }
  table += word(kEndOfList);
  if (table.size() >= kEndOfList) throw std::runtime_error("--set: more than 64 KB of settings");
  return table;
}

}  // namespace server
