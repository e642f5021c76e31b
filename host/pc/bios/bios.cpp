/*
 * Answers the equipment, memory size and time interrupts from the BIOS data area, which the
 * constructor fills before it installs the handlers. The tick count is worked out from the board's
 * clock at each tick() rather than counted up, so a missed call loses no time.
 */
#include "pc/bios/bios.h"

#include <ctime>

#include "machine/dos.h"
#include "pc/bios/data_area.h"

namespace pc {
namespace {

constexpr u8 kMemorySizeVector = 0x12;
constexpr u8 kTimeVector = 0x1A;
constexpr u16 kConventionalKilobytes = 640;
constexpr int kReadingsPerWait = 32;

using Ticks = std::chrono::duration<std::int64_t, std::ratio<65536, 1193182>>;

u16 equipment(const Config& config) {
  constexpr u16 kHasDiskettes = 0x0001;
  constexpr u16 kColourScreen = 0x0020;
  constexpr u16 kSecondDiskette = 0x0040;
  const auto diskette = [&config](char letter) {
    const auto drive = config.drives.find(letter);
    return drive != config.drives.end() && drive->second.kind != DriveConfig::Kind::fixed;
  };
  // The word tells how many diskette drives there are, not which, so B alone counts as two.
  if (diskette('B')) return kColourScreen | kHasDiskettes | kSecondDiskette;
  return diskette('A') ? kColourScreen | kHasDiskettes : kColourScreen;
}

}  // namespace

Bios::Bios(Board& board, const Config& config) : screen(board), keyboard(board), board_(board) {
  bios_data().equipment = equipment(config);
  bios_data().memory_kilobytes = kConventionalKilobytes;
  board.install(machine::vectors::kEquipment, [](Registers& r) { r.ax = bios_data().equipment; });
  board.install(kMemorySizeVector, [](Registers& r) { r.ax = bios_data().memory_kilobytes; });
  // The handler keeps `this`, so the object must not move while the board can call it.
  board.install(kTimeVector, [this](Registers& r) { serve_time(r); });
  board.attach(*this);
  tick();
}

void Bios::tick() {
  using namespace std::chrono;
  const Clock::TimePoint now = board_.clock().now();
  const std::time_t whole_seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole_seconds, &local);
  const auto time = floor<milliseconds>(now.time_since_epoch()) + seconds(local.tm_gmtoff);
  // The count starts again at local midnight. 01:00 is 3600000 ms, or 65543 ticks (0x10007), which
  // serve_time() returns as CX 1 and DX 7.
  bios_data().ticks = u32(floor<Ticks>(time % days(1)).count());
}

// Function 0 reads the tick count. There is no real-time clock for the others.
void Bios::serve_time(Registers& r) {
  r.set_carry(r.ah() != 0);
  if (r.carry()) return;
  if (++readings_ % kReadingsPerWait == 0) board_.idle();
  // Taken after idle(), so that time spent there is in the answer.
  tick();
  const u32 ticks = bios_data().ticks;
  r.ax = 0;
  r.cx = u16(ticks >> 16);
  r.dx = u16(ticks);
}

}  // namespace pc
