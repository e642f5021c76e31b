// The agent for execute and restart requests.
#include "control/main_control.h"
#include "requests/steps.h"

int program_main() {
  control::agent_main({.execute = requests::QXLCCPZM, .restart = requests::QXLCCPUM});
}
