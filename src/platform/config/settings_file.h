// QORSKVR2.INI. Each of its keys must be there, in any case and order:
//
//   MessageLogFile = C:\SKVR\MESSAGE.DAT
//   ErrorLogFile   = C:\SKVR\ERROR.DAT
//   AttachTimeout  = -1                    // a comment
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/config/configuration.h"
#include "platform/report/messages.h"

namespace platform {

struct ConfigError {
  Message message;
  std::string insert{};  // a line's number or a key, for the messages that take one
};

// What a value must be, and where it goes.
struct SettingValue {
  std::string_view type;  // "%file" for a path; "%ld" and "%rtld" both for a number
  std::string CUST_TBL::*path = nullptr;
  i32 CUST_TBL::*number = nullptr;
  i32 minimum = 0;
  i32 maximum = 0;
};

struct SettingKey {
  std::string_view name;
  SettingValue first;
  std::optional<SettingValue> second{};  // behind a comma
};

// clang-format off
inline constexpr SettingKey kSettingKeys[] = {
    {"MessageLogFile", {"%file", &CUST_TBL::message_log}},
    {"ErrorLogFile",   {"%file", &CUST_TBL::error_log}},
    {"AttachTimeout",  {"%ld",   nullptr, &CUST_TBL::attach_timeout, -1, 2'000'000'000}},
};
// clang-format on

// Stores the values that pass their checks, as far as the first error.
std::optional<ConfigError> read_settings(std::string_view path, CUST_TBL& record,
                                         std::span<const SettingKey> keys = kSettingKeys);

}  // namespace platform
