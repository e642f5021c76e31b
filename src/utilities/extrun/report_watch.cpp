#include "utilities/extrun/report_watch.h"

#include "platform/calls/process.h"

namespace utilities {
namespace {

using machine::vectors::kMultiplex;

constexpr u16 kReportFunction = 0xCFFF;
constexpr u16 kNotAReport = 0xFD02;  // in BX: meant for somebody else

struct Watch {
  machine::FarPtr previous_handler;
  std::optional<u16> value;
} watch;

void ReportHandler(machine::Registers& registers) {
  if (registers.ax == kReportFunction && registers.bx != kNotAReport) {
    watch.value = registers.bx;
  } else {
    machine::call(watch.previous_handler, registers);
  }
}

}  // namespace

ReportWatch::ReportWatch() {
  watch = {.previous_handler = platform::get_vector(kMultiplex)};
  platform::set_vector(kMultiplex, machine::entry_point(ReportHandler));
}

ReportWatch::~ReportWatch() { platform::set_vector(kMultiplex, watch.previous_handler); }

std::optional<u16> ReportWatch::value() const { return watch.value; }

}  // namespace utilities
