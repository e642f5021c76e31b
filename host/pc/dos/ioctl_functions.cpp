#include "pc/dos/functions.h"
#include "pc/dos/paths.h"

namespace pc::dos {
namespace {

using machine::le16;
using machine::OpenFile;

constexpr u16 kCharacterDriver = 0x8000;  // in a device's information
constexpr u16 kRawMode = 0x0020;          // likewise
constexpr u16 kRemoteDrive = 0x1000;      // in a drive's
constexpr u16 kLocalDrive = 0x0800;       // likewise: it can say whether it is removable
constexpr u8 kReady = 0xFF;

bool is_device(const Stream& file) { return file.entry().device_info & OpenFile::kDevice; }

// A file's high byte says whether it is remote and keeps its time at closing.
Error device_info(Kernel& /*kernel*/, Stream& file, Registers& r) {
  const u16 info = file.entry().device_info;
  r.ax = r.dx = is_device(file) ? u16(machine::low(info) | kCharacterDriver) : info;
  return Error::none;
}

Error set_device_info(Kernel& /*kernel*/, Stream& file, Registers& r) {
  if (!is_device(file)) return Error::invalid_function;
  le16& info = file.entry().device_info;
  info = u16((info & ~kRawMode) | (r.dx & kRawMode));
  return Error::none;
}

Error input_status(Kernel& /*kernel*/, Stream& file, Registers& r) {
  r.set_al(file.input_ready() ? kReady : 0);
  return Error::none;
}

Error output_status(Kernel& /*kernel*/, Stream& /*file*/, Registers& r) {
  r.set_al(kReady);
  return Error::none;
}

Error handle_is_remote(Kernel& /*kernel*/, Stream& file, Registers& r) {
  r.dx = file.entry().device_info;
  return Error::none;
}

// The console has the country's code page built in, and no other prepared.
Error code_pages(Kernel& kernel, Stream& file, Registers& r) {
  constexpr u16 kSelected = 0x036A;
  constexpr u16 kPrepared = 0x036B;
  if (!is_device(file) || (r.cx != kSelected && r.cx != kPrepared)) return Error::invalid_function;

  // Each answer is the length of what follows, and words.
  const u16 page = code_page(kernel);
  if (r.cx == kSelected) machine::at<std::array<le16, 2>>(r.ds_dx()) = {2, page};
  if (r.cx == kPrepared) machine::at<std::array<le16, 4>>(r.ds_dx()) = {6, 1, page, 0};
  return Error::none;
}

Error drive_is_fixed(Kernel& kernel, u8 drive, Registers& r) {
  if (is_remote(kernel, drive)) return Error::invalid_function;
  r.ax = kernel.config.drives.at(machine::letter_of_drive(drive)).kind == DriveConfig::Kind::fixed;
  return Error::none;
}

Error drive_is_remote(Kernel& kernel, u8 drive, Registers& r) {
  r.dx = is_remote(kernel, drive) ? kRemoteDrive : kLocalDrive;
  return Error::none;
}

Error logical_drive(Kernel& kernel, u8 drive, Registers& r) {
  if (is_remote(kernel, drive)) return Error::invalid_function;
  r.ax = 0;  // no disk has a second letter
  return Error::none;
}

// A subfunction is about the handle in BX or about the drive in BL.
struct Subfunction {
  u8 number;
  Error (*on_handle)(Kernel&, Stream&, Registers&);
  Error (*on_drive)(Kernel&, u8, Registers&);
};

// clang-format off
constexpr Subfunction kSubfunctions[] = {
    {0x00, device_info,      nullptr},
    {0x01, set_device_info,  nullptr},
    {0x06, input_status,     nullptr},
    {0x07, output_status,    nullptr},
    {0x08, nullptr,          drive_is_fixed},
    {0x09, nullptr,          drive_is_remote},
    {0x0A, handle_is_remote, nullptr},
    {0x0C, code_pages,       nullptr},
    {0x0E, nullptr,          logical_drive},
};
// clang-format on

Error ioctl(Kernel& kernel, Registers& r) {
  for (const Subfunction& row : kSubfunctions) {
    if (row.number != r.al()) continue;
    if (row.on_handle != nullptr) {
      Stream* file = kernel.files.stream(r.bx);
      return file == nullptr ? Error::invalid_handle : row.on_handle(kernel, *file, r);
    }
    const std::optional<u8> drive = numbered_drive(kernel, machine::low(r.bx));
    return drive ? row.on_drive(kernel, *drive, r) : Error::invalid_drive;
  }
  return Error::invalid_function;
}

constexpr FunctionRow kFunctions[] = {{machine::Function::ioctl, ioctl}};

}  // namespace

FunctionTable ioctl_functions() { return kFunctions; }

}  // namespace pc::dos
