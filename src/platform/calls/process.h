// The call layer: memory, the process, time, the country, signals and the program's end. The
// conventions are those of calls/files.h.
#pragma once

#include <span>

#include "machine/dos.h"
#include "machine/dos_structures.h"
#include "platform/result.h"

namespace platform {

// For a block that frees itself, see machine::DosMemory.
Error DosAllocSeg(u16 size, u16& segment);
Error DosFreeSeg(u16 segment);

// Under DOS all three are the segment of the PSP.
struct ProcessIds {
  u16 process = 0;
  u16 thread = 0;
  u16 parent = 0;
};
Error DosGetPID(ProcessIds& ids);
// The environment's segment, and the offset in it of the last byte of the program's path.
// runtime/environment.h reads both as text.
Error DosGetEnv(u16& segment, u16& offset);

u16 current_psp();
struct DosVersion {
  u8 major_number = 0;
  u8 minor_number = 0;
};
DosVersion dos_version();
machine::FarPtr get_vector(u8 vector);
void set_vector(u8 vector, machine::FarPtr handler);

struct DateTime {
  u8 hours = 0;
  u8 minutes = 0;
  u8 seconds = 0;
  u8 hundredths = 0;
  u8 day = 0;
  u8 month = 0;
  u16 year = 0;
  i16 time_zone = 0;  // DOS knows of none
  u8 weekday = 0;     // 0 is Sunday
};
Error DosGetDateTime(DateTime& now);
Error DosSleep(u32 milliseconds);
Error DosBeep();

// 0 stands for the current one.
struct CountryCode {
  u16 country = 0;
  u16 code_page = 0;
};
Error DosGetCtryInfo(CountryCode code, machine::CountryInfo& info);
// The ranges of lead bytes as pairs of first and last; the rest of the buffer is cleared.
Error DosGetDBCSEv(CountryCode code, std::span<u8> ranges);
// Upper-cases the single-byte letters.
Error DosCaseMap(std::span<char> text);

enum class Signal : u16 { ctrl_c = 1, ctrl_break = 4 };
// invalid_signal for any other signal.
Error DosSetSigHandler(machine::Handler handler, Signal signal);
// Stops DOS from prompting at a critical error; invalid_parameter for a flag above 3.
Error DosError(u16 flag);

// Tidies the screen, runs the exit routines and ends the program. Destructors do not run, and need
// not: nothing written is held back, and DOS closes the files.
[[noreturn]] void DosExit(u16 code);

// Defined for this module, though nothing in the system calls them.
constexpr u8 kRealMode = 0;
Error DosGetMachineMode(u8& mode);
// The console's code pages, hardware ones first; code_page_list_too_long when they do not fit.
Error DosGetCp(std::span<u16> code_pages, std::size_t& count);

}  // namespace platform
