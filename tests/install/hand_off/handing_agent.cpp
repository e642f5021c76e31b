#include "install/hand_off/handing_agent.h"

#include <cstring>

#include "install/steps.h"
#include "pack/service.h"
#include "server/packing/parameter_table.h"

namespace test {
namespace {

constexpr std::string_view kRequestFile = "REQREPLY/WS01/CMF00001.CLI";

template <class Record>
Record record_in(std::string bytes) {
  Record record;
  bytes.resize(sizeof record);
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

void pack_settings(std::string_view packed_file, Settings settings) {
  for (std::string& setting : settings) setting.insert(0, "INSTALL.");
  const std::string table = server::parameter_table(settings);
  pack::PackRecord record{
      .packed_file = packed_file, .source_root = R"(C:\)", .parameter_table = table};
  pack::Request request{.function = pack::function::kPack, .parameters = &record};
  pack::Query2(request);
  ASSERT_FALSE(request.failure);
}

}  // namespace

void HandingAgent::add_program(const Settings& settings, u16 result_word) {
  stored.result_word[programs_.size()] = result_word;
  programs_.push_back(settings);
}

std::string HandingAgent::run_step(control::Kind kind,
                                   const std::function<platform::Pair()>& step) {
  clear_logs();
  begin(kind);
  anchor().state() = stored;
  anchor().file.write(anchor().request_handle, machine::bytes_of(*anchor().header));

  std::string answer;
  const pc::Ending ending = run([&] { return answer = testing::PrintToString(step()), 0; });
  environment = pc().master_environment();
  stored = record_in<control::RequestHeader>(read_file(server.path(kRequestFile))).state;
  return answer.empty() ? "exit " + std::to_string(ending.exit_code) : answer;
}

std::string HandingAgent::install(const std::function<void()>& prepare) {
  return run_step(control::Kind::install, [&] {
    for (std::size_t i = 0; i < programs_.size(); ++i) {
      const control::Entry& entry = add_entry("APP" + std::to_string(i + 1), R"(C:\SKVR)");
      pack_settings(entry.change_file.view(), programs_[i]);
    }
    prepare();
    return install::QXLCCPEI(anchor());
  });
}

install::ExtRecord HandingAgent::record() const {
  return record_in<install::ExtRecord>(read(kRecordFile));
}

void HandingAgent::runner_leaves(install::ExtOutcome outcome) {
  install::ExtRecord filled = record();
  filled.outcome = outcome;
  write(kRecordFile, machine::as_text(machine::bytes_of(filled)));
  set_variable("EXTERNAL_INSTALL_STATE", "5");
}

std::string HandingAgent::variable(const std::string& name) const {
  for (const std::string& text : environment) {
    if (text.starts_with(name + '=')) return text.substr(name.size() + 1);
  }
  return "absent";
}

void HandingAgent::set_variable(const std::string& name, const std::optional<std::string>& value) {
  std::erase_if(environment, [&](const std::string& text) { return text.starts_with(name + '='); });
  if (value) environment.push_back(name + '=' + *value);
}

}  // namespace test
