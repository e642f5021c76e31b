// The modes of the terminal that this process runs on.
//
// The terminal is put back as it was found however the process leaves it: by exit(), by a signal
// that ends it, or by being stopped.
#pragma once

#include <string_view>

namespace pc::tty {

enum class Mode {
  as_found,
  raw_keys,    // keys come one by one and are not echoed
  full_screen  // the same, on the alternate screen
};

// Whether standard input and output are a terminal, and we are its foreground job.
bool available();

// It is as_found again after the process has been stopped.
Mode mode();
void set_mode(Mode mode);

// Writes all of the text to a descriptor. What nobody takes is dropped.
void put(int descriptor, std::string_view text);

}  // namespace pc::tty
