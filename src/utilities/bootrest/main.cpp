#include "machine/machine.h"
#include "utilities/bootrest/bootrest.h"

int program_main() { return utilities::bootrest(); }
