// What a workstation knows when it has just started: the master environment, and through it where
// the agent's files lie.
#pragma once

#include <filesystem>
#include <string>

#include "pc/pc.h"

namespace launcher {

// Where `init` sets the agent up, and where it is taken to be unless SKVRBASE says otherwise.
constexpr std::string_view kDefaultBase = R"(C:\SKVR)";

// COMSPEC, PATH, SKVRBASE and the two variables of the hand-off, and over them whatever the SET and
// PATH lines of AUTOEXEC.BAT say. The file's other lines are not run.
pc::Environment boot_environment(const pc::Config& config);

// Empty when there is no such variable.
std::string variable(const pc::Environment& environment, std::string_view name);

// The host file behind a full DOS path, whether or not it exists.
std::filesystem::path host_path(const pc::Config& config, std::string_view dos_path);

// The lines of a text file from byte `from` on, without their ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& file, std::uintmax_t from = 0);

std::string upper(std::string_view text);
std::string_view trimmed(std::string_view text);

}  // namespace launcher
