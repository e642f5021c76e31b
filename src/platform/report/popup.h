// Pop-up windows. One takes the whole screen and holds the program until Enter is pressed or its
// countdown runs out; then the screen is cleared. They work without a message file too.
#pragma once

#include <string>
#include <string_view>

#include "platform/report/messages.h"

namespace platform {

struct MessageFiles {
  std::string messages;
  std::string help;
};

// Time-outs count in steps of a tenth of a second.
constexpr int kStepsPerSecond = 10;
constexpr int kNoCountdown = -2;
constexpr int kWarnedCountdown = 90;  // a pop-up with help says halfway that it is about to close
constexpr int kNoticeCountdown = 100;

constexpr Message kNoMessage{0};

// Shows the text of `message`, with its help as a second choice; any key then stops the countdown.
// With kNoMessage the text is shown as it is, and there is no choice.
void PopupWindow(int steps, std::string_view text, Message message, const MessageFiles& files);

// Shows a message, or `fallback` when it cannot be fetched, as a plain pop-up for ten seconds.
void PopupNotice(Message message, std::string_view fallback, const MessageFiles& files);

// The marker file remembers, from run to run, that a pop-up has been shown.
enum class Marker { created, existed };
Marker CreateCountMarker(std::string_view path);

}  // namespace platform
