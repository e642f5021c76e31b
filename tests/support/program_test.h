// The base of tests that are themselves a DOS program, on a Japanese workstation with the drives
// C: and D:, a small drive E: and an empty diskette drive A:.
#pragma once

#include <gmock/gmock.h>

#include "dbcs/library.h"
#include "machine/dos.h"
#include "support/workstation.h"

namespace machine {
inline void PrintTo(Error error, std::ostream* out) { *out << "error " << u16(error); }
}  // namespace machine

namespace test {

// One double-byte character each. The first ends in a backslash's value, the second in an 'a'.
inline const std::string kHyou = "\x95\x5C";
inline const std::string kDi = "\x83\x61";

class ProgramTest : public testing::Test {
 protected:
  static constexpr std::size_t kSmallDrive = 64 * 1024;

  ProgramTest() {
    ws.config.country = 81;
    ws.add_drive('D');
    ws.add_drive('E').size = kSmallDrive;
    start();
  }
  void start() {
    ws.power_on();
    _INITDBCS();
  }

  // For a Hook on interrupt 21h: makes the call fail.
  static bool refuse(machine::Registers& registers, machine::Error error) {
    registers.ax = u16(error);
    registers.set_carry(true);
    return true;
  }
  // Fails the calls of one DOS function, after letting the first `spared` through.
  Hook failing(machine::Function function, machine::Error error, int spared = 0) {
    return {ws, machine::vectors::kDos, [=](machine::Registers& registers) mutable {
              return registers.ah() == u8(function) && spared-- <= 0 && refuse(registers, error);
            }};
  }

  Workstation ws;
};

// Bytes without a short period, so that a piece in the wrong place shows.
inline std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 + i / 251);
  return bytes;
}

}  // namespace test
