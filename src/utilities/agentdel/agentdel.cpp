#include "utilities/agentdel/agentdel.h"

#include "dbcs/text.h"
#include "machine/bios.h"
#include "platform/calls/drives.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text.h"

namespace utilities {
namespace {

namespace attribute = machine::attribute;
using platform::join_path;
using platform::parent_path;

constexpr std::string_view kBin = "BIN";
constexpr std::string_view kOwnFiles[] = {"QXLCOUNT", kAgentBatchFile, kInterpreterCopy};
constexpr u8 kProtecting = attribute::kReadOnly | attribute::kHidden | attribute::kSystem;
constexpr int kIdleCalls = 50;
constexpr int kNotRestarted = 1;

// The directory above BIN; empty when the program does not lie in one.
std::string GetBaseDir(std::string_view program) {
  const std::string directory = dbcs::to_upper(parent_path(program));
  const std::string_view base = parent_path(directory);
  return join_path(base, kBin) == directory ? std::string(base) : "";
}

bool IsFixedDrive(std::optional<char> letter) {
  return letter && platform::drive_is_fixed(*letter).value_or(false);
}

// Subdirectories are not entered, so one that is there keeps the directory too.
void EmptyAndRemoveDir(std::string_view directory) {
  platform::Search search(join_path(directory, "*.*"), attribute::kAnyFile);
  while (const auto entry = search.next()) {
    const std::string path = join_path(directory, entry->name);
    if ((entry->attributes & kProtecting) && failed(platform::DosIntSetAttr(path, 0))) continue;
    platform::remove_file(path);
  }
  platform::remove_directory(directory);
}

void remove_agent(const std::string& base) {
  const std::string bin = join_path(base, kBin);
  if (IsFixedDrive(platform::boot_drive()) || !IsFixedDrive(platform::current_drive())) {
    for (const std::string_view name : kOwnFiles) platform::remove_file(join_path(bin, name));
    return;
  }
  EmptyAndRemoveDir(bin);
  // With BIN right under the root, the files above it are the workstation's and not ours.
  const bool is_root = platform::last_part(base).empty();
  if (!is_root) EmptyAndRemoveDir(base);
}

// Gives a disk cache the chance to write what it holds.
void IdleWait() {
  for (int i = 0; i < kIdleCalls; ++i) {
    machine::Registers r;
    machine::interrupt(machine::vectors::kDosIdle, r);
  }
}

void WarmReboot() {
  machine::at<machine::le16>(machine::bios::kResetFlag) = machine::bios::kWarmStart;
  platform::print("\n\a");
  machine::Registers r;
  machine::call(machine::bios::kRestartEntry, r);
}

}  // namespace

int agentdel() {
  _INITDBCS();
  const std::string base = GetBaseDir(platform::program_path());
  if (!base.empty()) remove_agent(base);
  IdleWait();
  WarmReboot();
  return kNotRestarted;
}

}  // namespace utilities
