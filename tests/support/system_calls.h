// System calls that the kernel refuses, or holds up, for a test: as an older kernel or a sandbox
// would, or a rival process that strikes at just that moment.
//
// A filter cannot be taken off again. It stays with the thread that sets it up, and goes to the
// threads and programs that this one starts, so a test gives it a thread of its own.
#pragma once

#include <linux/seccomp.h>

#include <functional>

namespace test {

// Makes every later call `number` of this thread, and of what it starts, fail with `error`.
// False when the kernel takes no filter.
bool refuse_system_call(long number, int error);

// What a held call does next: 0 to go on, or the error that it fails with.
using OnCall = std::function<int(const seccomp_data&)>;

// Runs `body` on a thread of its own. Each call `number` of that thread waits while `on_call` runs
// on the caller's thread, which shares the memory and the descriptors that the call's arguments
// refer to. Answers how many calls were held, or -1 if none can be.
int hold_system_calls(long number, const OnCall& on_call, const std::function<void()>& body);

}  // namespace test
