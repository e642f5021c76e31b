// Message files, and writing their texts in lines.
//
// An entry begins with a prefix such as "QXL0211E:" and runs to the line before the next one. The
// entries stand in rising order, and a line of eight dollar signs ends the last. The prefix is part
// of the text unless its letter is I. A percent sign and the character after it mark an insert.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/calls/files.h"
#include "platform/report/messages.h"

namespace platform {

// The two files, in the base directory: the texts, and the help for those that pop up.
constexpr std::string_view kMessageFileName = "QXL.MSG";
constexpr std::string_view kHelpFileName = "QXLH.MSG";

// What every prefix begins with, as do the names of the system's modules.
constexpr std::string_view kProduct = "QXL";
constexpr std::size_t kMessagePrefixSize = 9;
constexpr std::size_t kMaxMessageSize = 2800;

// The text of a message, of at most `size` bytes. The inserts fill the marks in order, whatever
// their digits. Fails with name_not_8_3, message_not_found, message_too_long or the error of DOS.
Result<std::string> DosGetMessage(std::string_view file, Message message, std::size_t size,
                                  std::span<const std::string> inserts = {});

// The text in lines of at most 79 characters, each ended by CR LF, and without the type letter of
// its prefix. A text that is shorter than one such line keeps the line feeds within it as they are.
std::string wrap_message(std::string_view text);

// Writes that. Standard input stands for standard output, except for message 211.
Error DosPutMessage(Handle handle, std::string_view text);

}  // namespace platform
