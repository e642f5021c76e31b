#include "machine/machine.h"
#include "utilities/agentdel/agentdel.h"

int program_main() { return utilities::agentdel(); }
