// A workstation whose server is a script.
#pragma once

#include <gmock/gmock.h>

#include "machine/dos_memory.h"
#include "platform/runtime/directory.h"
#include "platform/runtime/file_handle.h"
#include "redirector/redirector.h"
#include "redirector/state.h"
#include "support/peer.h"
#include "support/workstation.h"

namespace test {

using machine::Error;
using redirector::Result;
using testing::ElementsAre;
using testing::IsEmpty;

inline std::string refusal(unsigned status) { return message(4, {{2, word(status)}}); }

class Scripted : public testing::Test {
 protected:
  static constexpr unsigned kHandle = 0x1234;

  Scripted() {
    workstation.config.servers = {{"SERVER1", server.address()}, {"DOWN", "127.0.0.1:0"}};
    power_on();
  }

  void power_on() {
    // The redirector's state is a global that outlives a fixture, so it is emptied before the
    // machine starts. A test that changes the configuration calls this again, as the names test
    // does for its country.
    redirector::state = {};
    workstation.power_on();
  }

  // Leaves Z: attached, and nothing heard.
  void attach() {
    ASSERT_EQ(redirector::IfsStartReq(0, "WS01"), Result::ok);
    ASSERT_EQ(redirector::IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result::ok);
    server.heard();
  }

  // A file of 1000 bytes. The handle stays open, whatever becomes of the machine.
  platform::Handle open(u8 mode = machine::open_mode::kReadWrite) {
    server.then_reply(message(71, {{12, word(kHandle)}, {62, dword(1000)}}));
    // The DOS handle this returns is separate from kHandle, which is the server's own number for
    // the file and appears in messages.
    const auto handle = platform::dos_open(R"(Z:\F)", mode);
    EXPECT_EQ(handle.error(), Error::none);
    server.heard();
    return handle.value_or(0);
  }

  static u32 position(platform::Handle handle) {
    u32 result = 0;
    // A move by zero reports the pointer and sends the server nothing.
    platform::DosChgFilePtr(handle, 0, platform::Origin::current, result);
    return result;
  }

  // Declared first, so it is destroyed after the workstation that connects to it.
  ScriptedServer server;
  Workstation workstation;
};

}  // namespace test
