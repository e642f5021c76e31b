/*
 * Puts the kernel's character devices behind handles, so that file functions can use them through
 * Stream. device_named recognises the name, check_parent tests its directory, and open_device
 * makes the stream.
 */
#include "pc/dos/device_stream.h"

#include "pc/dos/paths.h"

namespace pc::dos {
namespace {

using machine::OpenFile;

// The device information of function 4400h.
constexpr u16 kAnyDevice = 0xC0;
constexpr u16 kConsole = 0xD3;  // standard input and output
constexpr u16 kNul = 0xC4;

class DeviceStream : public Stream {
 public:
  // `device` is the kernel's slot, in which another device may be put.
  DeviceStream(CharacterDevice* const& device, OpenFile& entry) : Stream(entry), device_(device) {}

  Result<u16> read(FarPtr buffer, u16 count) override {
    return u16(count == 0 ? 0 : device_->read(machine::memory(buffer, count)));
  }
  Result<u16> write(FarPtr buffer, u16 count) override {
    device_->write(machine::memory(buffer, count));
    return count;
  }
  Error seek_from_end(i32 /*distance*/) override { return Error::none; }
  bool input_ready() override { return device_->input_ready(); }

 private:
  // A reference to the slot, not a copy of the pointer: a device put there later also serves
  // handles already open. The slot must outlive the stream.
  CharacterDevice* const& device_;
};

}  // namespace

std::optional<std::string> device_named(const Kernel& kernel, const Path& path) {
  // "NUL.TXT" gives "NUL"; without a dot, the whole name is taken.
  std::string stem = path.name.substr(0, path.name.find('.'));
  if (!kernel.devices.contains(stem)) return {};
  return stem;
}

Error check_parent(Kernel& kernel, const Path& device) {
  // A device in the root has no parent to test, and the subtraction below would go under zero.
  if (device.rest == device.name) return Error::none;
  Path parent = device;
  // Takes off the name and its separator: "DIR\NUL" is 7 - 3 - 1 = 3 characters, "DIR".
  parent.rest.resize(device.rest.size() - device.name.size() - 1);
  const Result<u16> attributes = file_system(kernel, device.drive)->attributes(parent);
  const bool exists = attributes && (*attributes & machine::attribute::kDirectory);
  return exists ? Error::none : Error::path_not_found;
}

Result<u16> open_device(Kernel& kernel, const std::string& name, u8 mode) {
  return kernel.files.open(mode, [&](OpenFile& entry) -> Result<std::unique_ptr<Stream>> {
    entry.name = folder::directory_form(name);
    entry.device_info = name.starts_with("CON") ? kConsole : name == "NUL" ? kNul : kAnyDevice;
    return {std::make_unique<DeviceStream>(kernel.devices.at(name), entry)};
  });
}

}  // namespace pc::dos
