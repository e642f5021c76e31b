// Alerts: how a request file tells the server what went wrong.
#pragma once

#include "machine/bytes.h"

namespace control {

struct Alert {
  // Whose name goes into the alert area with it. With `nobody` the name there stays.
  enum class Naming : u8 { nobody, entry, first_entry, request };

  u16 type = 0;  // 0: no alert
  u16 detail = 0;
  Naming naming = Naming::nobody;
  bool clears_qualifier = true;

  constexpr explicit operator bool() const { return type != 0; }

  constexpr Alert naming_entry() const { return {type, detail, Naming::entry}; }
  constexpr Alert naming_first_entry() const { return {type, detail, Naming::first_entry}; }
  constexpr Alert naming_request() const { return {type, detail, Naming::request}; }
  // Writes the flag, the type and the detail, and nothing else.
  constexpr Alert bare() const { return {type, detail, Naming::nobody, false}; }
};

// clang-format off
namespace alert {
constexpr Alert kNone{};
constexpr Alert kNotAuthorized      {2063, 2435};
constexpr Alert kProgramFailed      {2076, 0};
constexpr Alert kCancelled          {2079, 0};
constexpr Alert kRestartBlocked     {2095, 0};
constexpr Alert kCannotProceed      {2104, 0};
constexpr Alert kListNotDeleted     {2104, 18};
constexpr Alert kRefusedByProgram   {2112, 7};
constexpr Alert kProgramNotFound    {2123, 0};
constexpr Alert kFileUnavailable    {2123, 2};
constexpr Alert kNoRoom             {2124, 0};
constexpr Alert kOutOfMemory        {2124, 6};
constexpr Alert kDriveNotReady      {2124, 8};
constexpr Alert kResourceUnavailable{2127, 0};
constexpr Alert kResourceExhausted  {2127, 1};
constexpr Alert kSystemFault        {2140, 1};
constexpr Alert kDisketteInDrive    {2169, 0};
constexpr Alert kDiskError          {2169, 1};
constexpr Alert kBadParameters      {2202, 0};
constexpr Alert kBadFile            {2202, 1};
}  // namespace alert
// clang-format on

}  // namespace control
