// Drawing pop-ups: the frame, the text and single lines. popup.h is the way in.
#pragma once

#include <string>
#include <string_view>

#include "platform/calls/console.h"
#include "platform/report/messages.h"

namespace platform {

constexpr u8 kPopupColours = 0x1F;  // white on blue

// Blanks the screen and hides the cursor.
void ClearPopupScreen();

// A text that begins with the corner of a frame, with control codes for the boxes where the upper
// half of the code page holds lead bytes. Any other text is left as it is.
std::string in_country_boxes(std::string text);

// Draws `rows` lines of a frame message, or the built-in frame when it cannot be fetched.
void DrawPopupFrame(Message frame, u16 rows, std::string_view message_file);

enum class PopupKind {
  plain,    // a text as it is
  message,  // a text that begins with its prefix, whose number goes into the top border
  help,     // the same on the help screen
};

// Writes the text inside the frame. False, with nothing written, when its prefix is missing.
bool ShowPopupText(std::string_view text, PopupKind kind);

// The first line of a message of at most `size` bytes; empty when it cannot be fetched.
std::string GetPopupLine(Message line, std::size_t size, std::string_view message_file);

// The column from which a line stands in the middle of the screen.
u16 centred_column(std::string_view line);

}  // namespace platform
