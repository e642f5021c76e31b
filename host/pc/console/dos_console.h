// Puts the console behind DOS's device CON, and adds the character functions 01h to 0Ch. These go
// through the standard handles, so they follow a redirection.
#pragma once

#include "pc/console/console.h"
#include "pc/dos/kernel.h"

namespace pc {

class DosConsole {
 public:
  DosConsole(dos::Kernel& kernel, Console& console);

 private:
  class Con : public dos::CharacterDevice {
   public:
    Con(Console& console, Console::Stream stream) : console_(console), stream_(stream) {}
    std::size_t read(machine::Bytes buffer) override { return console_.read(buffer); }
    void write(machine::ConstBytes data) override {
      console_.write(machine::as_text(data), stream_);
    }
    bool input_ready() override { return console_.ready(); }

   private:
    Console& console_;
    Console::Stream stream_;
  };

  enum class Call : u8;

  void serve(Call call, Registers& r);
  void direct(Registers& r);
  void write_text(Registers& r);
  void read_line(FarPtr buffer);
  bool ready();
  char get(u16 handle = dos::kStandardInput);
  void put(char character, u16 handle = dos::kStandardOutput);

  dos::Kernel& kernel_;
  Console& console_;
  Con output_{console_, Console::Stream::output};
  Con error_{console_, Console::Stream::error};
};

}  // namespace pc
