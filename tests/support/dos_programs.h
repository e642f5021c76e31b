// The DOS programs that are built from tests/programs:
//
//   RECORD.COM, RECORD.EXE (with a relocation) and RECORDC.COM (in C) add to C:\RECORD.TXT the
//   lines
//       "TAIL=<tail>", "DIR=<drive and current directory>" and "SKVRBASE=<value>", and exit with 0.
//   EXITWITH.COM n   exits with the decimal number n.
//   REPORT.COM n     reports n through interrupt 2Fh with AX = CFFFh, and exits with 0.
//   SPAWN.COM /C command   runs the interpreter, and exits with its exit code plus 1.
//   HOOK.COM         hooks interrupt 21h and exits with 2.
//   REDIRECT.COM     serves drive D: itself and exits with 77.
#pragma once

#include "support/files.h"

namespace test {

// The bytes of its file.
inline std::string dos_program(std::string_view name) {
  return read_file(fs::path(SKVR_DOS_PROGRAMS) / name);
}

}  // namespace test
