// The host's entry to each of the system's programs.
#include <cctype>
#include <cstdlib>

#include "pc/exec/dos_calls.h"
#include "pc/host_process.h"

int main() {
  pc::be_program([](pc::Pc&) {
    // Whoever starts a program goes to its drive first. The agent remover looks at which that is.
    const u8 letter = *std::getenv(pc::kProgramVariable);
    pc::calls::select_drive(u8(std::toupper(letter) - 'A'));
    return program_main();
  });
}
