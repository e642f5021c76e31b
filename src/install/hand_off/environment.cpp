#include "install/hand_off/environment.h"

#include "platform/calls/process.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text.h"

namespace install {

using machine::FarPtr;
using platform::environment_of;
using platform::find_variable;

namespace {

bool SetRemoteStateVar(std::string_view digits) {
  return SetVarEnv(FindMasterEnv(), kRemoteState, digits);
}

}  // namespace

FarPtr FindMasterEnv() {
  return environment_of(platform::get_vector(machine::vectors::kCommandInterpreter).segment);
}

FarPtr own_environment() { return environment_of(platform::current_psp()); }

std::optional<std::string_view> GetVarEnv(FarPtr block, std::string_view name) {
  const auto value = find_variable(block, name);
  if (!value) return std::nullopt;
  return machine::as_text(*value);
}

bool SetVarEnv(FarPtr block, std::string_view name, std::string_view value) {
  const auto present = find_variable(block, name);
  if (!present || present->size() < value.size()) return false;
  std::ranges::copy(machine::as_bytes(value), present->begin());
  return true;
}

ExternalState external_state() {
  const auto value = GetVarEnv(own_environment(), kExternalState);
  if (!value) return ExternalState::absent;
  return platform::decimal_value(*value) == 0 ? ExternalState::nothing_run
                                              : ExternalState::runner_has_run;
}

bool reset_external_state() {
  const bool own = SetVarEnv(own_environment(), kExternalState, kNothingRun);
  return SetVarEnv(FindMasterEnv(), kExternalState, kNothingRun) && own;
}

bool QXLCCCSE(u8 phase) {
  const auto state = GetVarEnv(own_environment(), kExternalState);
  if (!state) return false;
  if (!state->starts_with(kNothingRun)) return true;
  return SetRemoteStateVar(platform::hexadecimal(phase, 2));
}

}  // namespace install
