#include "machine/machine.h"
#include "utilities/extrun/extrun.h"

int program_main() { return utilities::extrun(); }
