// The bare machine: memory, the vector table, the routines that stand in for ROM code, and
// waiting. DOS, the BIOS and NETBIOS plug into it.
//
// The functions of machine/machine.h act on the one Board that exists.
#pragma once

#include <poll.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "pc/clock.h"

namespace pc {

using machine::FarPtr;
using machine::Registers;

// Something that has work to do while the machine waits.
class Device {
 public:
  virtual ~Device() = default;
  // Adds the host descriptors that the device waits on now, if any.
  virtual void watch(std::vector<pollfd>& descriptors) = 0;
  // Delivers what has arrived, without blocking.
  virtual void service() = 0;
};

class Board {
 public:
  using Routine = std::function<void(Registers&)>;

  // The machine's own use of upper memory.
  static constexpr FarPtr kConsoleBuffer = machine::far_ptr(0xCFFF);       // one paragraph
  static constexpr FarPtr kCallBuffer = machine::far_ptr(0xD000);          // up to 64 KB
  static constexpr FarPtr kFirstStack = machine::far_ptr(0xE000, 0x4000);  // for frames only
  static constexpr FarPtr kRom = machine::far_ptr(0xF000);

  explicit Board(bool instant_clock);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Gives a routine an address in ROM, or puts it at the one named.
  FarPtr add_routine(Routine routine);
  void add_routine(FarPtr address, Routine routine);
  // Adds a routine and points a vector at it.
  void install(u8 vector, Routine routine);
  // Null where the address holds machine code instead.
  const Routine* routine_at(FarPtr address) const;

  // What runs a handler that is machine code, on the frame at SS:SP, until it returns.
  std::function<void(FarPtr, Registers&)> run_code;

  // The device must outlive every wait.
  void attach(Device& device) { devices_.push_back(&device); }
  Clock& clock() { return clock_; }

  void interrupt(u8 vector, Registers& registers);
  void call(FarPtr address, Registers& registers);
  FarPtr entry_point(machine::Handler handler);
  machine::Bytes memory(FarPtr address, std::size_t size);
  void idle();
  // Lets the devices deliver what has arrived, without waiting.
  void service();

 private:
  struct Entry {
    u32 address;
    Routine routine;
  };

  // From calloc, so that the host does not have to supply the pages that no program touches.
  std::unique_ptr<std::byte[], decltype(&std::free)> memory_;
  std::deque<Entry> routines_;  // a deque, because a running routine may add another
  std::vector<std::pair<machine::Handler, FarPtr>> entry_points_;
  std::vector<Device*> devices_;
  FarPtr stack_;  // the top of the stack in use
  Clock clock_;
  bool instant_clock_;
};

}  // namespace pc
