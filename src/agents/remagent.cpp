// The agent for remove requests.
#include "control/main_control.h"
#include "requests/steps.h"

int program_main() { control::agent_main({.remove = requests::QXLCCPRM}); }
