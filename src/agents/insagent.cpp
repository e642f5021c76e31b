// The agent for install requests.
#include "control/main_control.h"
#include "install/steps.h"

int program_main() {
  control::agent_main({.install = install::QXLCCPIS, .failure_is_incomplete = true});
}
