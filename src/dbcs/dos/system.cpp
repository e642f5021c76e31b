// The library under DOS, where a program has one thread.
#include "dbcs/system.h"

#include <optional>

#include "dbcs/countries.h"
#include "machine/dos.h"
#include "machine/dos_structures.h"

namespace dbcs {
namespace {

using machine::Function;
using machine::Registers;

constexpr u8 kFirstVersionWithTable = 4;

std::optional<Ranges> ranges_from_dos() {
  Registers version{.ax = function(Function::version)};
  call_dos(version);
  if (version.al() < kFirstVersionWithTable) return std::nullopt;

  Registers r{.ax = function(Function::lead_bytes)};
  if (failed(call_dos(r))) return std::nullopt;
  Ranges ranges{};
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
    ranges[i] = machine::at<Range>(r.ds_si() + i * sizeof(Range));
    if (ranges[i].ends_list()) break;
  }
  return ranges;
}

u16 current_country() {
  // DOS also writes the country's formats, which we do not need. The start of the program's data
  // segment holds nothing that outlasts a call.
  Registers psp{.ax = function(Function::current_psp)};
  call_dos(psp);
  Registers r{.ax = function(Function::country), .dx = sizeof(machine::Psp), .ds = psp.bx};
  call_dos(r);
  return r.bx;
}

Ranges getdbcsenv() {
  const auto ranges = ranges_from_dos();
  return ranges ? *ranges : ranges_of_country(current_country());
}

}  // namespace

Ranges current_ranges() { return getdbcsenv(); }

char*& continuation() {
  static char* position = nullptr;
  return position;
}

}  // namespace dbcs
