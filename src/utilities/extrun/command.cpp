#include "utilities/extrun/command.h"

#include "dbcs/text.h"
#include "install/hand_off/environment.h"
#include "platform/calls/gate.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text.h"

namespace utilities {
namespace {

using machine::Error;
using machine::Function;
using platform::Message;

constexpr RunnerFailure kNoExtension{platform::kProgramNotRun, Message::program_name_refused};
constexpr RunnerFailure kNotAProgram{platform::kWrongProgramType, Message::program_name_refused};
constexpr RunnerFailure kDoesNotFit{platform::kFailed, Message::program_name_refused};
constexpr RunnerFailure kNotOnPath{platform::kPathNotFound, Message::program_path_not_found};

constexpr std::string_view kBatchExtension = ".BAT";
constexpr std::size_t kLongestSearchPath = 128;

// What function 4Bh must see beside the program's name.
struct ExecArea {
  machine::ExecBlock block;
  u8 tail_length;
  machine::Text<127> tail;  // ended by a carriage return
  machine::Unused<37> empty_control_block;
};
constexpr std::size_t kLongestTail = sizeof(ExecArea::tail) - 1;

// A text that fills its field to the last byte has been cut.
template <std::size_t N>
bool is_whole(const machine::Text<N>& field) {
  return field.view().size() < N;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  std::string directories = platform::environment_value("PATH").value_or("");
  // What is left of a directory that the limit cuts would name another one.
  if (directories.size() > kLongestSearchPath) {
    const auto last = dbcs::find_last(directories.substr(0, kLongestSearchPath + 1), ';');
    directories.resize(last == dbcs::npos ? 0 : last);
  }
  for (char* directory = _MC_STRTOK(directories.data(), ";"); directory != nullptr;
       directory = _MC_STRTOK(nullptr, ";")) {
    std::string path = dbcs::ends_with(directory, ':') ? std::string(directory).append(name)
                                                       : platform::join_path(directory, name);
    if (platform::FindStat(path)) return path;
  }
  return std::nullopt;
}

std::string tail_of(const Command& command, std::string_view parameters) {
  if (command.is_batch) return (" /C " + command.program + "  ").append(parameters);
  return parameters.empty() ? "" : std::string(" ").append(parameters);
}

Error execute(std::string_view program, std::string_view tail) {
  auto& area = machine::at<ExecArea>(machine::address_of(&platform::data_segment().transfer));
  const machine::FarPtr unused = machine::address_of(&area.empty_control_block);
  area = {.block = {.environment = install::FindMasterEnv().segment,
                    .tail = machine::address_of(&area.tail_length),
                    .file_control_blocks = {unused, unused}},
          .tail_length = u8(tail.size())};
  area.tail.fill(std::string(tail) + '\r');

  machine::Registers r{.ax = function(Function::execute)};
  r.set_es_bx(machine::address_of(&area.block));
  return platform::dos(r, program);
}

}  // namespace

Trouble prepare_command(install::ExtRecord& record, Command& command) {
  if (!is_whole(record.program) || !is_whole(record.parameters) || !is_whole(record.work_dir)) {
    return kDoesNotFit;
  }
  const std::string name = dbcs::to_upper(record.program.view());
  if (name.size() < kBatchExtension.size() || name[name.size() - kBatchExtension.size()] != '.') {
    return kNoExtension;
  }
  command.is_batch = name.ends_with(kBatchExtension);
  if (!command.is_batch && !name.ends_with(".COM") && !name.ends_with(".EXE")) return kNotAProgram;

  if (!platform::has_drive(name) || name.find(":\\") != 1) {
    const auto found = FindOnPath(record.program.view());
    if (!found) return kNotOnPath;
    if (!record.program.assign(*found)) return kDoesNotFit;
  }
  command.program = record.program.view();
  command.tail = tail_of(command, record.parameters.view());
  return command.tail.size() > kLongestTail ? kDoesNotFit : Trouble{};
}

u8 RunProgram(const Command& command) {
  const auto program = command.is_batch ? platform::environment_value("COMSPEC") : command.program;
  const Error error = program ? execute(*program, command.tail) : Error::file_not_found;
  if (failed(error)) return u8(error);

  machine::Registers ending{.ax = function(Function::exit_code)};
  platform::dos(ending);
  return ending.al();
}

}  // namespace utilities
