// The host's entry to each of the system's programs.
#include "pc/host_process.h"

int main() {
  pc::be_program([](pc::Pc&) { return program_main(); });
}
