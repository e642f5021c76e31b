/*
 * Provides DOS functions 01h to 0Ch and the fast output interrupt. serve() sends each call to
 * get(), put() or a helper, and these work on the standard handles, so redirection applies to
 * them. Where a handle is the keyboard, input is taken from Console directly, character by
 * character or as an edited line; other handles are read one byte at a time through a buffer in
 * machine memory.
 */
#include "pc/console/dos_console.h"

namespace pc {
namespace {

using machine::at;

constexpr u16 kAuxiliary = 3;
constexpr u16 kPrinter = 4;
constexpr u16 kIsKeyboard = machine::OpenFile::kDevice | 0x01;  // in the device information
constexpr u8 kYes = 0xFF;
constexpr u8 kWantsInput = 0xFF;
constexpr char kEndOfText = '\x1A';
constexpr u8 kFastOutputVector = 0x29;

// Where a character lies on its way to or from a handle.
constexpr FarPtr kCharacter = Board::kConsoleBuffer;

struct LineBuffer {
  u8 capacity;  // with the carriage return
  u8 length;
  char text[255];
};

bool is_keyboard(const dos::Stream* stream) {
  // Both bits have to be set; being a device alone is not enough.
  return stream != nullptr && (stream->entry().device_info & kIsKeyboard) == kIsKeyboard;
}

}  // namespace

enum class DosConsole::Call : u8 {
  read_with_echo = 0x01,
  write,
  read_auxiliary,
  write_auxiliary,
  write_printer,
  direct,
  read_raw,
  read,
  write_text,
  read_line,
  input_status,
  read_afresh,
};

DosConsole::DosConsole(dos::Kernel& kernel, Console& console) : kernel_(kernel), console_(console) {
  // The kernel keeps pointers to members of this object, which therefore has to outlive their use.
  kernel.devices["CON"] = &output_;
  kernel.devices[dos::kErrorConsole] = &error_;
  for (u8 number = u8(Call::read_with_echo); number <= u8(Call::read_afresh); ++number) {
    kernel.add_plain_function(machine::Function{number},
                              [this, number](Registers& r) { serve(Call{number}, r); });
  }
  // This goes straight to the console, past the handles, so redirected output does not catch it.
  kernel.board.install(kFastOutputVector,
                       [&console](Registers& r) { console.write(std::string(1, char(r.al()))); });
}

void DosConsole::serve(Call call, Registers& r) {
  const char dl = char(machine::low(r.dx));
  switch (call) {
    case Call::read_with_echo: r.set_al(get()); return put(char(r.al()));
    case Call::write: r.set_al(dl); return put(dl);
    case Call::read_auxiliary: return r.set_al(get(kAuxiliary));
    case Call::write_auxiliary: return put(dl, kAuxiliary);
    case Call::write_printer: return put(dl, kPrinter);
    case Call::direct: return direct(r);
    case Call::read_raw:
    case Call::read: return r.set_al(get());
    case Call::write_text: return write_text(r);
    case Call::read_line: return read_line(r.ds_dx());
    case Call::input_status: return r.set_al(ready() ? kYes : 0);
    case Call::read_afresh:
      // What was typed ahead is kept: here it can only be meant as the answer.
      for (const Call input :
           {Call::read_with_echo, Call::direct, Call::read_raw, Call::read, Call::read_line}) {
        // Any other value in AL asks for no input and does nothing more. read_afresh is not in the
        // list, so it cannot call itself.
        if (Call{r.al()} == input) return serve(input, r);
      }
  }
}

void DosConsole::direct(Registers& r) {
  // DL is a character to write unless it is FFh. For input, the zero flag tells that nothing was
  // ready, and AL is then 0.
  if (machine::low(r.dx) != kWantsInput) return serve(Call::write, r);
  r.set_zero(!ready());
  r.set_al(r.zero() ? 0 : get());
}

void DosConsole::write_text(Registers& r) {
  constexpr char kEnd = '$';
  // The search stops at the end of the segment: from offset FF00h it covers 255 bytes. Without a
  // '$' all of them are written.
  const std::string_view text = machine::as_text(machine::memory(r.ds_dx(), UINT16_MAX - r.dx));
  const u16 length = u16(std::min(text.find(kEnd), text.size()));
  // Writing nothing would cut a file.
  if (length > 0) static_cast<void>(kernel_.files.write(dos::kStandardOutput, r.ds_dx(), length));
  r.set_al(kEnd);
}

void DosConsole::read_line(FarPtr buffer) {
  auto& line = at<LineBuffer>(buffer);
  if (line.capacity == 0) return;
  // One place is kept for the return: a capacity of 80 takes 79 characters.
  const std::size_t limit = line.capacity - 1;
  std::string text;
  if (is_keyboard(kernel_.files.stream(dos::kStandardInput))) {
    text = console_.read_line(limit);
  } else {
    for (char next = get(); next != '\r' && next != kEndOfText; next = get()) {
      // The line ends at CR, so the LF after it is still unread and is dropped at the start of the
      // next line. Characters beyond the limit are read but not kept.
      if (next != '\n' && text.size() < limit) text += next;
    }
  }
  // The length leaves out the return. At most 254 characters and the return fill the 255 bytes of
  // text.
  line.length = u8(text.size());
  text.append("\r").copy(line.text, sizeof line.text);
}

bool DosConsole::ready() {
  dos::Stream* input = kernel_.files.stream(dos::kStandardInput);
  return input != nullptr && input->input_ready();
}

char DosConsole::get(u16 handle) {
  if (is_keyboard(kernel_.files.stream(handle))) return console_.read_character();
  const dos::Result<u16> count = kernel_.files.read(handle, kCharacter, 1);
  // A failed read and the end of a file both look like the end-of-text character, which also ends
  // the loop in read_line().
  return count && *count == 1 ? at<char>(kCharacter) : kEndOfText;
}

// These functions have no way to report a failure.
void DosConsole::put(char character, u16 handle) {
  // files.write() takes a machine address, so the character has to be placed in memory first.
  at<char>(kCharacter) = character;
  static_cast<void>(kernel_.files.write(handle, kCharacter, 1));
}

}  // namespace pc
