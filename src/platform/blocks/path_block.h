// The general block, and its services for paths and for the break keys. The configuration service
// takes it too: see config/configuration.h.
#pragma once

#include <string>

#include "platform/blocks/block.h"

namespace platform {

struct CUST_TBL;

struct PathBlock : ServiceBlock {
  static constexpr std::string_view kIdentifier = "QXLCR0GB";
  static constexpr u16 kSize = 1416;

  enum class Operation : u16 { split, build };
  enum class BuildOption : u16 { plain, replace_last_level };
  // The first two are alike under DOS.
  enum class BreakAction : u16 { accept_keys, catch_keys, critical_errors_only };

  PathBlock() : ServiceBlock(kIdentifier, kSize) {}

  // Leaves the path in `full_path`. The name counts up to 8 characters and the extension up to 3,
  // each only as far as its first blank. Without a drive letter the directory's drive is taken, or
  // else the current one.
  Pair build(char drive_name, std::string_view directory_name, std::string_view file_name,
             std::string_view file_extension);

  Operation operation = Operation::split;
  BreakAction break_action = BreakAction::accept_keys;
  BuildOption build_option = BuildOption::plain;
  CUST_TBL* configuration = nullptr;
  std::string full_path;  // what is split, or what was built; the program's path for QXLCRPG6
  char drive = '\0';
  machine::Text<260> directory{};  // with its drive
  machine::Text<260> last_level{};
  machine::Text<256> name{};
  machine::Text<302> extension{};
};

Image image(const PathBlock& block);

// Splits or builds a path. kBadParameter for one that DOS refuses or that has no name, kExhausted
// for one that would reach 260 bytes.
void QXLCRPGA(PathBlock& block);
// The same for a name and an extension that are padded with blanks.
void QXLCRPGA_padded(PathBlock& block);

// Makes critical errors fail their call, and the break keys end the program with exit code 1.
void QXLCRPG0(PathBlock& block);

// The key that is ending the program, as its handler keeps it. Defined for this module, though
// nothing in the system reads it.
enum class BreakKey : u16 { none = 0, ctrl_c = 4, ctrl_break = 5 };
BreakKey break_key();

}  // namespace platform
