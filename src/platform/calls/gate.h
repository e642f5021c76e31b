// The gate through which the call layer and the run time enter DOS.
//
// DOS sees only real-mode memory, so names and data that lie elsewhere pass through the program's
// data segment, and no call has to allocate. What is staged there holds until the next call of the
// layer. Interrupt handlers must not use it.
#pragma once

#include <string_view>

#include "machine/dos.h"
#include "machine/dos_structures.h"
#include "platform/result.h"

namespace platform {

// The most that one read or write moves; it fits a segment from any paragraph's last byte on.
constexpr std::size_t kTransferSize = 0xFFF0;

struct DataSegment {
  machine::NameBuffer name;
  machine::NameBuffer second_name;
  machine::FindData search;        // the one of DosFindFirst
  bool searching;                  // that search has not met its end
  machine::FindData other_search;  // stands in for a caller's own
  std::array<std::byte, kTransferSize> transfer;
};
static_assert(sizeof(DataSegment) <= machine::kProgramDataSize);

DataSegment& data_segment();

// Calls DOS. A critical error makes the call fail with 19 plus its code, and never prompts.
Error dos(machine::Registers& registers);
// The same with `name` at DS:DX.
Error dos(machine::Registers& registers, std::string_view name);
// Copies a name to where DOS can see it; false when it is too long or holds a NUL.
[[nodiscard]] bool stage(std::string_view name, machine::NameBuffer& buffer);

// Interrupt 24h. It is installed by the first call, and stays until the program ends.
void CritErrHandler(machine::Registers& registers);
void install_critical_error_handler();

// Defined for this module, though nothing in the system calls it.
// The error of the last call through the gate that failed.
Error LastDosError();

}  // namespace platform
