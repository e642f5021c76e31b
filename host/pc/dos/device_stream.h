// A character device behind a handle.
#pragma once

#include "pc/dos/kernel.h"

namespace pc::dos {

// The device that a path names: "NUL", in whatever directory and with whatever extension.
std::optional<std::string> device_named(const Kernel& kernel, const Path& path);

// A device is in every directory that exists, which is how programs ask whether one does. The
// answer is 3 for one that does not.
Error check_parent(Kernel& kernel, const Path& device);

// Answers a handle on one of the kernel's devices.
Result<u16> open_device(Kernel& kernel, const std::string& name, u8 mode);

}  // namespace pc::dos
